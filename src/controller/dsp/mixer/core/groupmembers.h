#pragma once

#include <QStringList>
#include <QVector>

class CDeviceDspData;

// Channel names for the member lists: online the device record's lists (the analog counts are
// their sizes), offline the project device's lists and analog counts.
struct MemberNames
{
    QStringList analogIn;
    QStringList networkIn;
    QStringList analogOut;
    QStringList networkOut;
    int analogInCount = 0;
    int analogOutCount = 0;
};

// The lines of the 16 group member lists ("IN3 name", "IN9 AutoMixer0", "IN11 AEC1", "OUT2 name"),
// inputs, automixer and echo-cancellation channels, then outputs; a channel of no group 0..15
// is in no list. A name the lists lack reads empty.
QVector<QStringList> groupMemberLines(const CDeviceDspData *data, const MemberNames &names);
