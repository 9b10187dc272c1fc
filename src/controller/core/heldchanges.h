#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;

// Changes the user made in a device's window while its address was in question, still waiting
// when the window closed (the IP page closes its own window while the address is in question).
// They outlive it: once the address is settled they are sent as the window would have sent them;
// settled otherwise (the device has no address), or past their time, the user is told on the main
// window that they were not. In the GUI thread.
class HeldChanges : public QObject
{
    Q_OBJECT

public:
    // At most this many wait at once; the oldest past it is told as not sent.
    static constexpr int kMaxHeld = 64;

    static HeldChanges *instance();

    // requests (the window's own change requests, naming devId) have waited waitedMs of the
    // limitMs they may wait for devId's address to settle.
    void adopt(const QString &devId, const QString &deviceName, const QStringList &requests, int waitedMs,
               int limitMs);
    // devId's address may have settled: what waits for it is sent or told.
    void look(const QString &devId);
    // A newer change of request's kind for its device was made (in a window opened again): the
    // older one waiting here is dropped, never sent after it.
    void supersede(const QString &request);
    int waiting(const QString &devId) const;

    // How a change leaves and how the user is told (tests replace them); the default ones use
    // the windows' request path and the main window's toast bar (no box to close).
    void setSend(std::function<void(const QString &request)> send) { m_send = std::move(send); }
    void setTell(std::function<void(const QString &text)> tell) { m_tell = std::move(tell); }
    void clear();

    // The text told when a device's held changes were not sent.
    static QString notSentText(const QString &deviceName);

private:
    explicit HeldChanges(QObject *parent = nullptr);
    struct Held
    {
        QString devId;
        QString name;
        QString request;
        qint64 untilMs = 0; // on m_clock
    };
    void arm();
    void expire();
    void tellNotSent(const QString &devId, const QString &name);

    QList<Held> m_held; // oldest first
    QElapsedTimer m_clock;
    QTimer *m_timer = nullptr;
    std::function<void(const QString &)> m_send;
    std::function<void(const QString &)> m_tell;
};
