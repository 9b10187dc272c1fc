#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <functional>

class CDeviceDspData;

// What the input (inOrOut 0) or output (1) fader page makes of the DSP service's replies: the
// change replies, the plain and windowed reads with their three arrival flags, and the levels.
// The page draws what the result says.
class MixerReplies
{
public:
    enum Read { Gain = 0, Mute = 1, Inverse = 2 };

    // One level for the page: shown on slot (when below the row) and reported as a lamp.
    struct Level
    {
        int slot = 0;
        int index = 0;
        double db = -60.0;
        bool signal = false;
    };

    struct Result
    {
        bool handled = false; // the reply's "ops" belongs to this page
        bool redraw = false;  // redraw every strip from the configuration
        bool levelsRead = false; // a level reply: slots it gives no level show the floor
        QVector<Level> levels;
    };

    explicit MixerReplies(int inOrOut);

    void setData(CDeviceDspData *data) { m_data = data; }
    // Models of the windowed list read and meter one window of channels.
    void setWindowed(bool windowed) { m_windowed = windowed; }
    bool windowed() const { return m_windowed; }

    // The timer's reads went out (windowed ones from start): the three flags are cleared and
    // the windowed replies land from start, whatever the page scrolls to meanwhile.
    void readsSent(int start);
    bool arrived(Read kind) const { return m_arrived[kind]; }
    int sentStart(Read kind) const { return m_sentStart[kind]; }

    // idStart: the page's level filter (plain level replies skip the channels before it).
    Result handle(const QJsonObject &reply, int idStart);

private:
    using Handler = std::function<void(const QJsonObject &, int, Result &)>;

    void onChange(const QJsonObject &reply, Read kind, Result &out);
    void onPlainRead(const QJsonObject &reply, Read kind, Result &out);
    void onWindowedRead(const QJsonObject &reply, Read kind, Result &out);
    void onPlainLevels(const QJsonObject &reply, int idStart, Result &out);
    void onWindowedLevels(const QJsonObject &reply, Result &out);
    // Writes one read value; false when the value or the index is not usable.
    bool applyRead(Read kind, int index, const QString &text);
    void markArrived(Read kind, Result &out);

    int m_inOrOut;
    CDeviceDspData *m_data = nullptr;
    bool m_windowed = false;
    bool m_arrived[3] = {false, false, false};
    int m_sentStart[3] = {0, 0, 0};
    QHash<QString, Handler> m_handlers;
};
