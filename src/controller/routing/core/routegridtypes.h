#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One row (transmit side) or column (receive side) header of the routing grid.
struct RouteHeader
{
    bool expanded = false; // the device or stream is in its side's expanded set
    bool isMcast = false;  // transmit side: a multicast stream rather than a device
    QString key;           // device id, or a stream's group address as dotted text
    QString name;          // device or stream name
    QString text;          // what the header shows: the name, or the channel's name or label
    int channel = 0;       // 0 for the device or stream itself, 1..n for its channels
};

// One crosspoint of the routing grid.
struct RouteCell
{
    bool expanded = false;
    QString txKey, txName, txText;
    int txChannel = 0;
    QString rxKey, rxName, rxText;
    int rxChannel = 0;
    int state = 0; // 0 no route, 2 routed; below 2 reads as no route
};

// How a crosspoint is drawn; the page turns it into a brush or picture and data roles.
enum class CellLook {
    None,                // outside the grid
    Free,                // channel by channel, no route
    Routed,              // channel by channel, routed (state 2)
    Gray,                // a device or stream header crossed with a channel
    GrayRouted,          // the same, showing the routed picture of a channel on its line
    CornerIncrease,      // two collapsed headers
    CornerDecrease,      // at least one of the two expanded
    CornerIncreaseRoute, // as CornerIncrease, with a route between the two
    CornerDecreaseRoute,
};

// What the grid shows of one announced stream or one device, copied from the registry or the
// offline project so that the headers are built without holding any lock.
struct GridStream
{
    QString key; // group address as dotted text
    QString name;
    QStringList labels; // one per channel

    bool operator==(const GridStream &o) const { return key == o.key && name == o.name && labels == o.labels; }
};

struct GridDevice
{
    QString devId;
    QString name;
    QStringList txNames;     // shown transmit channels (units of a large-matrix host left out)
    QStringList rxNames;     // shown receive channels
    bool hasTxNames = false; // online: the device has a row at all
    bool hasRxNames = false; // online: the device has a column at all

    bool operator==(const GridDevice &o) const
    {
        return devId == o.devId && name == o.name && hasTxNames == o.hasTxNames &&
               hasRxNames == o.hasRxNames && txNames == o.txNames && rxNames == o.rxNames;
    }
};

struct GridSource
{
    bool offline = false;
    QList<GridStream> streams;
    QList<GridDevice> devices;

    // Equal sources give the same headers, list counts and search entries.
    bool operator==(const GridSource &o) const
    {
        return offline == o.offline && streams == o.streams && devices == o.devices;
    }
    bool operator!=(const GridSource &o) const { return !(*this == o); }
};
