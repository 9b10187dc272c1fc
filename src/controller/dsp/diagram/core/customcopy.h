#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QVector>

class CDeviceDspData;

// The custom editor's working copy is edited while the other pages (and block and node editors
// left open) keep changing the device's configuration, or the project's offline. This remembers
// the configuration the copy was taken from, so that what changed there since can be carried
// into the copy before it is saved or shown again: every value the user left alone in the copy
// takes the configuration's current one, and blocks and nodes keep the user's structure.
class CustomCopyBase
{
public:
    // work was just copied from shown: the same chains and nodes in the same order.
    void take(const CDeviceDspData &shown, const CDeviceDspData &work);
    void clear();
    bool isSet() const { return m_set; }

    // Carries into work what current holds beside the base, then current is the base. False,
    // work unchanged, when current's chains or nodes are not the base's (another configuration
    // was loaded meanwhile) or the result cannot be read.
    bool rebase(CDeviceDspData *work, const CDeviceDspData &current);
    // Whether work holds anything the base does not.
    bool differs(const CDeviceDspData &work) const;
    // Whether work holds what current lacks: blocks or nodes of its own, or values that current
    // does not hold and the base did not either.
    bool hasEdits(const CDeviceDspData &work, const CDeviceDspData &current) const;

    // Three-way merge of JSON values: where mine left base's value, theirs; where theirs did,
    // mine; objects key by key and arrays of one length element by element; otherwise mine.
    static QJsonValue merge3(const QJsonValue &base, const QJsonValue &mine, const QJsonValue &theirs);

    // Where each of the copy's blocks and nodes came from in the base (-1: new in the copy).
    struct Origins
    {
        QVector<QVector<int>> blocks[2]; // [0] inputs, [1] outputs: per channel, per block
        QVector<int> aec;
        QVector<int> automix;
    };
    // other (the base's or a configuration of the base's structure) laid out as mine: each of
    // mine's blocks, nodes and matrix columns takes its origin's value, new ones mine's own.
    static QJsonObject alignTo(const QJsonObject &other, const QJsonObject &mine, const Origins &origins);

private:
    struct Shape
    {
        QVector<QVector<int>> types[2];
        int aec = 0;
        int automix = 0;
        bool operator==(const Shape &o) const
        {
            return types[0] == o.types[0] && types[1] == o.types[1] && aec == o.aec && automix == o.automix;
        }
    };
    struct BlockAt
    {
        int side = 0;
        int channel = 0;
        int index = 0;
    };
    static Shape shapeOf(const CDeviceDspData &data);
    Origins originsOf(const CDeviceDspData &work) const;
    void remember(const CDeviceDspData &work, const Origins &origins);

    bool m_set = false;
    QJsonObject m_base; // the base's "config" object
    Shape m_shape;
    // The copy's own blocks and nodes by serial (an address may be freed and taken by a new
    // one), each with its place in the base.
    QHash<quint64, BlockAt> m_blocks;
    QHash<quint64, int> m_aec;
    QHash<quint64, int> m_automix;
};
