#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// Request texts sent one by one with a pause between them, from a timer instead of a nested
// event loop. Everything is queued before the first leaves; the queue dies with its owner.
class RequestQueue : public QObject
{
    Q_OBJECT

public:
    explicit RequestQueue(int intervalMs, QObject *parent = nullptr);

    // Sends the first text at once and the others every intervalMs.
    void start(const QStringList &texts);
    // Stops; the texts not sent yet are given back.
    QStringList stop();
    bool isRunning() const { return !m_texts.isEmpty() || m_timer.isActive(); }

signals:
    void send(const QString &text);

private:
    void sendNext();

    QStringList m_texts;
    QTimer m_timer;
};
