#pragma once

#include <QWidget>

class CappedLogView;
class QPlainTextEdit;
class TranslucentLock;
class TransparentLock;

// The device window's clock-event log: the clock events its device multicasts, one line each,
// at most 100000 characters (the oldest dropped first). Events are drawn once a frame and only
// while the page is on screen; the rest of the time they wait in the log's text model.
class Clock : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxLogLength = 100000;

    explicit Clock(QWidget *parent = nullptr);

    void setDevId(const QString &devId);
    // The device address (dotted) whose clock events are logged; a new address empties the log.
    void setDevIp(const QString &ip);
    void refreshLock();

    QString devId() const { return m_devId; }
    QString devIp() const { return m_devIp; }
    QPlainTextEdit *view() const { return m_text; }
    // The log's text model: what the view shows once it has drawn what waits.
    CappedLogView *log() const { return m_log; }
    TranslucentLock *translucentOverlay() const { return m_translucentLock; }
    TransparentLock *transparentOverlay() const { return m_transparentLock; }

public slots:
    void handleMessage(QString str);

private:
    QPlainTextEdit *m_text = nullptr;
    CappedLogView *m_log = nullptr;
    QString m_devIp;
    TranslucentLock *m_translucentLock = nullptr;
    TransparentLock *m_transparentLock = nullptr;
    QString m_devId;
};
