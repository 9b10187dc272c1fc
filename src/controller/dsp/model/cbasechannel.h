#pragma once

#include <QList>
#include <QString>

class CBaseItem;

// One DSP input or output channel: fader settings, group, core and the ordered chain of blocks
// it owns. Chain order is signal order.
class CBaseChannel
{
public:
    CBaseChannel(bool mute, float gainDb, bool inverse);
    virtual ~CBaseChannel();
    CBaseChannel(const CBaseChannel &) = delete;
    CBaseChannel &operator=(const CBaseChannel &) = delete;

    virtual bool isInput() const = 0;

    // A copy of the chain; the blocks stay the channel's.
    virtual QList<CBaseItem *> getItems() const;
    // The block at index, or null outside the chain.
    virtual CBaseItem *getItem(int index) const;
    // Deletes the chain's blocks, then takes over the given ones (which must not be this chain's).
    virtual void setItems(const QList<CBaseItem *> &items);
    virtual void clearItems();
    // 0 = same structure; 1 other null, length or type differs; 2 EQ band count; 3 delay
    // maxNum; 4 FIR maxTaps; 5 high/low-pass direction. The first difference wins.
    virtual int compareStructure(const CBaseChannel *other) const;
    // Takes the block over when 0 <= index <= count; otherwise the block stays the caller's.
    virtual void insertItem(CBaseItem *item, int index);
    // Deletes the block at index when there is one.
    virtual void removeItem(int index);

    int itemCount() const { return m_items.size(); }

    QString getName() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    bool isMute() const { return m_mute; }
    void setMute(bool mute) { m_mute = mute; }
    float getGainDb() const { return m_gainDb; }
    void setGainDb(float gainDb) { m_gainDb = gainDb; }
    bool isInverse() const { return m_inverse; }
    void setInverse(bool inverse) { m_inverse = inverse; }
    int getGroupId() const { return m_groupId; }
    void setGroupId(int groupId) { m_groupId = groupId; }
    int getCore() const { return m_core; }
    void setCore(int core) { m_core = core; }

    // Same structure and every block pair linked in the same link group; two empty chains are not.
    static bool sameStructure(const CBaseChannel *a, const CBaseChannel *b);

private:
    QString m_name;
    bool m_mute;
    float m_gainDb;
    bool m_inverse;
    int m_groupId = -1;
    int m_core = -1;
    QList<CBaseItem *> m_items;
};
