#pragma once

#include <QList>
#include <QObject>

#include <cstdint>

// Tells the user which devices a change of theirs was not sent to: the addresses reported in one
// turn of the event loop make one box, shown over the window the user is in, naming each device
// by its name and address.
class NotSentNotice : public QObject
{
public:
    explicit NotSentNotice(QObject *parent = nullptr);
    void add(uint32_t ip);

private:
    void show();

    QList<uint32_t> m_pending;
};
