#pragma once

#include <QString>

// One usable network adapter of the adapter list.
struct NetAdapterRecord
{
    QString name;    // human-readable interface name
    QString ip;      // first IPv4 address other than 127.0.0.1, dotted
    QString netmask; // dotted
};
