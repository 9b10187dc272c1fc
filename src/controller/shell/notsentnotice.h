#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>

class InformationDialog;

// Tells the user which devices a change of theirs was not sent to, in one box, shown over the
// window the user is in, naming each device by its name and address: what is reported while the
// box is open joins it; once it is closed, the next report opens a new one.
class NotSentNotice : public QObject
{
public:
    explicit NotSentNotice(QObject *parent = nullptr);
    void add(uint32_t ip);

private:
    void show();

    QList<uint32_t> m_pending; // bounded: past it only that there were more is kept
    bool m_overflow = false;
    QList<uint32_t> m_named; // in the open box
    bool m_more = false;     // the box names fewer devices than were reported
    QPointer<InformationDialog> m_box;
};
