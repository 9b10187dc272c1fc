#pragma once

#include <QByteArray>
#include <QThread>

#include <atomic>

// How long a device of a run may stay without any status answer before it counts as silent: a
// real install writes flash and reboots between "transport=1" and "install=1".
constexpr int kUpgradeSilenceLimitMs = 10 * 60 * 1000;

// The upgrade worker: sends one upgrade command to every selected device of g_linkDevTable, then
// reads the devices' status answers into the table until stopRequested is set. A device that sends
// nothing for silenceLimitMs (since its command, its last answer or the file server's last word on
// its download) and has not reached a final word gets kStatusNoAnswer, so it no longer holds the run
// open.
class MyThread : public QThread
{
    Q_OBJECT

public:
    explicit MyThread(QObject *parent = nullptr);
    ~MyThread() override;

    std::atomic<bool> stopRequested{false};
    // Only tests shorten it.
    std::atomic<int> silenceLimitMs{kUpgradeSilenceLimitMs};

    // The socket the devices of the last run answer to, kept open past the run's end (a
    // descriptor of its own, closed on exec), or -1; the caller owns it. A device still at work
    // when the user stopped goes on answering there.
    int takeAnswerSocket() { return m_answerSocket.exchange(-1); }

    // The path the run's file server serves the firmware at; set before start().
    void setRunPath(const QByteArray &path) { m_runPath = path; }

protected:
    void run() override;

private:
    std::atomic<int> m_answerSocket{-1};
    QByteArray m_runPath;
};
