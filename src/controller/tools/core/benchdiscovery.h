#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

struct LinkDevTable;

// The factory bench's own view of the devices that answered the text discovery: host names and
// addresses, each host name once, and which of them are chosen as signal source and as device
// under test.
namespace BenchDiscovery {

struct Devices
{
    QStringList ids;     // host names in table order, each once
    QList<uint32_t> ips; // address of each, same index, host order
};

// Records in use, in table order; a later record with a host name already taken (a device
// answering on two adapters) is skipped, so the first address wins.
Devices fromTable(const LinkDevTable &table);

// Address of a host name, 0 when it is not in the list.
uint32_t ipOf(const Devices &devices, const QString &id);

struct Choice
{
    int srcIndex = -1;  // -1: no source selected
    int testIndex = -1; // -1: no device under test selected
    QString srcId;      // empty when the previous source did not answer again
    QString testId;     // empty when no other device answered
};

// After a discovery: the previous source stays chosen when it answered again; the device under
// test is the first device other than the source. Ids that did not answer are cleared, so a test
// never runs against a device of an older discovery.
Choice choose(const QStringList &ids, const QString &previousSrcId);

} // namespace BenchDiscovery
