#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The network page's warnings: requests a device left unanswered, hot devices, and the one global
// warning that outranks the others (no answer, then too hot, then warm).
class NetWarnings
{
public:
    // state: 0 none, 1 above 80 degrees, 2 above 85 degrees, 3 no answer.
    struct DeviceTip
    {
        int state = 0;
        QString name;
        QString msg;
    };
    // A device row's warning (type 0 warning, 1 error).
    struct RowTip
    {
        QString devId;
        int type = 0;
        bool show = false;
        QString msg;
    };
    // The global banner (type -1 with show false hides it).
    struct GlobalTip
    {
        int type = -1;
        bool show = false;
        QString msg;
    };
    // What the page emits after a step, in order: the row tips, then the global tip when set.
    struct Outcome
    {
        QList<RowTip> rows;
        bool hasGlobal = false;
        GlobalTip global;
    };

    // A refresh is about to ask the device again. A device seen for the first time starts at 0;
    // otherwise the count of unanswered requests grows, and from 3 on the device is reported.
    Outcome requestSent(const QString &devId, const QString &announcedName, bool virtualCard, bool chinese);
    // A successful debug-information reply with the temperature in degrees. Only a device the
    // page asked counts; its unanswered count starts again.
    Outcome replied(const QString &devId, const QString &devName, double degrees, bool chinese);
    // The device left: its counts and warning go.
    Outcome removed(const QString &devId);

    GlobalTip globalTip() const;
    bool isAsked(const QString &devId) const { return m_missed.contains(devId); }
    int missed(const QString &devId) const { return m_missed.value(devId, -1); }
    DeviceTip tip(const QString &devId) const { return m_tips.value(devId); }

private:
    void setTip(const QString &devId, const DeviceTip &tip);
    bool removeTip(const QString &devId);

    QMap<QString, int> m_missed;
    QMap<QString, DeviceTip> m_tips;
    // The ids of the devices in each warning state (1 to 3), ordered, so that finding the global
    // warning does not walk every device on each reply.
    QMap<QString, bool> m_byState[4];
};

// The warning each device's rows show, kept by device id: rows are reused by index, so at every
// refresh a row takes the warning of whichever device it shows now.
class RowTipBook
{
public:
    // The latest warning of tip.devId replaces the one before (a hidden one included).
    void set(const NetWarnings::RowTip &tip);
    // The device's warning; a device without one gets a hidden tip.
    NetWarnings::RowTip tip(const QString &devId) const;
    // Forgets the warnings of devices no longer listed.
    void keepOnly(const QStringList &devIds);

private:
    QMap<QString, NetWarnings::RowTip> m_tips;
};
