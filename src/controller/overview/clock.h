#pragma once

#include <QWidget>

class QTextEdit;
class TranslucentLock;
class TransparentLock;

// The device window's clock-event log: the clock events its device multicasts, one line each,
// at most 100000 characters (the oldest dropped first).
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
    QTextEdit *view() const { return m_text; }
    TranslucentLock *translucentOverlay() const { return m_translucentLock; }
    TransparentLock *transparentOverlay() const { return m_transparentLock; }

public slots:
    void handleMessage(QString str);

private:
    // Appends one line of device text as a new paragraph, as plain text.
    void appendLine(const QString &line);

    QTextEdit *m_text = nullptr;
    QString m_devIp;
    TranslucentLock *m_translucentLock = nullptr;
    TransparentLock *m_transparentLock = nullptr;
    QString m_devId;
};
