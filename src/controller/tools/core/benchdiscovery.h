#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>

struct LinkDevTable;

// The factory bench's own view of the devices that answered the text discovery: host names and
// addresses, each host name once, and which of them are chosen as signal source and as device
// under test.
namespace BenchDiscovery {

struct Devices
{
    QStringList ids;     // host names in table order, each once
    QList<uint32_t> ips; // address of each, same index, host order
    // The registered device each one is (the one heard at its address at discovery time), same
    // index; empty when none was.
    QStringList devIds;
    // Same index: the address's holder was in question at discovery time, so the host there is
    // no one known and nothing is sent to it until a new discovery.
    QList<bool> questioned;
};

// Records in use, in table order; a later record with a host name already taken (a device
// answering on two adapters) is skipped, so the first address wins. senders holds, by record
// index, the address each answer came from: that is the device's address, whatever its text
// says (0, or a short list: the text's address).
Devices fromTable(const LinkDevTable &table, const QVector<uint32_t> &senders = {});

// Fills devIds: holderAt gives the registered device heard at an address now, or an empty text;
// settled tells whether that device's address is out of question (none given: every one is). A
// holder in question is taken for no one, and its entry is marked questioned.
void identify(Devices *devices, const std::function<QString(uint32_t)> &holderAt,
              const std::function<bool(const QString &)> &settled = {});

// Address of a host name, 0 when it is not in the list.
uint32_t ipOf(const Devices &devices, const QString &id);

// Where a request to a discovered device goes, asked as each request leaves (from any thread):
// a registered device wherever it is heard now (nowhere while it has no address or its address
// is in question); a device that was registered nowhere at the address it answered from, while
// no registered device is heard there.
class Addresses
{
public:
    using Lookup = std::function<uint32_t(const QString &devId)>;
    using HolderOf = std::function<QString(uint32_t ip)>;

    Addresses() = default;
    Addresses(const Devices &devices, Lookup current, HolderOf holderOf);

    // 0: nothing may be sent to it now.
    uint32_t addressOf(const QString &hostName) const;

private:
    Devices m_devices;
    Lookup m_current;
    HolderOf m_holderOf;
};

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
