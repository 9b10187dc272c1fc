#pragma once

#include "dsp/mixer/core/matrixrules.h"

#include <QHash>
#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

class MatrixCell;
class MatrixNodeData;

// What the matrix page makes of the DSP service's replies. Only the model is changed here;
// the result tells the page what to send next and what to redraw.
class MatrixReplies
{
public:
    enum class Tip { None, Success, Failure };

    struct Lamp
    {
        int index = 0;
        int inOrOut = 0;
        bool signal = false;
    };

    struct Result
    {
        bool handled = false;
        QString next;                    // request continuing a read chain
        QVector<QPair<int, int>> redraw; // crosspoints (input, output) to redraw
        int checkOutput = -1;            // output whose gain-share box shows checkValue
        bool checkValue = false;
        QString undoCheckName; // box to turn back after a refused mode change
        Tip tip = Tip::None;
        QVector<Lamp> lamps;
    };

    // Lamp offsets of the network channels: counts of the device's analog channel names.
    struct Context
    {
        MatrixRules::Window window;
        int analogInNames = 0;
        int analogOutNames = 0;
    };

    MatrixReplies();

    void setMatrix(MatrixNodeData *matrix) { m_matrix = matrix; }
    Result handle(const QJsonObject &reply, const Context &ctx);

private:
    using Handler = std::function<void(const QJsonObject &, const Context &, Result &)>;

    void onGetMatrix(const QJsonObject &reply, const Context &ctx, Result &out);
    void onGetMatrixBatch(const QJsonObject &reply, const Context &ctx, Result &out);
    void onSetGain(const QJsonObject &reply, const Context &ctx, Result &out);
    void onSetMute(const QJsonObject &reply, const Context &ctx, Result &out);
    void onSetMode(const QJsonObject &reply, const Context &ctx, Result &out);
    void onLevels(const QJsonObject &reply, int inOrOut, int offset, Result &out);
    // The crosspoint [out][in] when both lie in the matrix and its rows; null otherwise.
    MatrixCell *cell(int out, int in, const Context &ctx) const;

    MatrixNodeData *m_matrix = nullptr;
    QHash<QString, Handler> m_handlers;
};
