#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// The texts (device ids, messages) a signal carried, taken on the test's thread. The controller
// emits its device and message signals on the receive thread; a QSignalSpy would append there
// while the test reads its list.
class ReceivedTexts : public QObject
{
public:
    template <typename Sender, typename Signal>
    ReceivedTexts(const Sender *sender, Signal signal)
    {
        connect(sender, signal, this, [this](const QString &text) { m_texts.append(text); },
                Qt::QueuedConnection);
    }

    const QStringList &texts() const { return m_texts; }
    QSet<QString> textSet() const { return QSet<QString>(m_texts.begin(), m_texts.end()); }

private:
    QStringList m_texts;
};
