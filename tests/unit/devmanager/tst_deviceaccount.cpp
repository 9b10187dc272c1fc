// Where each device is: announcements from addresses over time, and where requests go meanwhile.

#include "core/deviceaccount.h"
#include "ipaddr.h"
#include "pvo_lib/DevManager.h"

#include <QtTest>

namespace {

uint32_t addr(const QString &last)
{
    return last == QLatin1String("-") ? 0 : ipStringToU32(qPrintable(QStringLiteral("192.0.2.") + last));
}

QString stateName(DeviceAccounts::State s)
{
    switch (s) {
    case DeviceAccounts::State::Heard:
        return QStringLiteral("heard");
    case DeviceAccounts::State::Questioned:
        return QStringLiteral("questioned");
    case DeviceAccounts::State::Disputed:
        return QStringLiteral("disputed");
    case DeviceAccounts::State::Unclear:
        return QStringLiteral("unclear");
    }
    return QString();
}

} // namespace

class TestDeviceAccount : public QObject
{
    Q_OBJECT

private slots:
    void init() { DeviceAccounts::clear(); }
    void cleanup() { DeviceAccounts::clear(); }

    // A script of lines, run in order:
    //   "<ms> <id> <last byte>"        id announces from 192.0.2.<last byte> at that time
    //   "ask <id> <last byte>"          we asked id to take that address (its IP settings)
    //   "? <id> <last byte or -> <state>" where requests to id go now (- none) and its state, or
    //                                     "gone" while the library does not hold it
    //   "restart <id>"                  a change of the user's that can move id (a restart, an IP change,
    //                                     a factory reset) and it said yes
    //   "readdress <id>"                the user changed id's IP settings and it said yes
    //   "forget <id>"                   the library lets it go (aged out, or dropped at our restart,
    //                                     IP change or factory reset)
    //   "held <id> <last byte or ->"     the address it holds, in question or not
    //   "other <id> <last byte or ->"    the other address it is heard at
    //   "never <id> <last byte>"         from here on, no request to id goes to that address
    //   "may <id> <last byte>"           ... until here
    //   "answered <id> <last byte>"      id answered a request of ours from that address
    //   "choose <id> <last byte>"        the user says the device is the host at that address
    //   "startup"                        first line only: the program starts listening with the script;
    //                                     without it, it has listened a long while before
    void addresses_data()
    {
        QTest::addColumn<QStringList>("script");

        QTest::newRow("two devices swap addresses")
            << QStringList{"0 A 14", "0 B 15", "1000 A 14", "1000 B 15",
                           // A first: B is no longer at .15, A is in question (it may be B at .14 now)
                           "1500 A 15", "? A - questioned", "? B - heard",
                           // B at .14: A is no longer there; it was just heard at .15, now free
                           "1600 B 14", "? A 15 heard", "? B 14 heard", "2500 A 15", "2600 B 14",
                           "? A 15 heard", "? B 14 heard"};
        QTest::newRow("a newcomer at a switched-off device's address")
            << QStringList{"0 A 14", "1000 A 14", "4000 B 14", "? A - heard", "? B 14 heard",
                           // The first one comes back elsewhere.
                           "9000 A 20", "? A 20 heard"};
        QTest::newRow("a newcomer where the holder still announces")
            << QStringList{"0 A 14", "1000 A 14", "1500 B 14", "? A - heard", "? B 14 heard"};
        QTest::newRow("another host names a device that still announces")
            << QStringList{"0 A 14", "1000 A 14", "1200 A 22", "? A - questioned", "2000 A 14", "? A 14 disputed",
                           "2200 A 22", "3000 A 14", "3200 A 22", "? A 14 disputed",
                           // The other host stops: the dispute ends once it has been silent a while.
                           "12000 A 14", "? A 14 heard"};
        QTest::newRow("a device moves to a free address")
            << QStringList{"0 A 14", "1000 A 14", "2000 A 14", "2500 A 30", "? A - questioned", "3500 A 30",
                           "? A - questioned", "4600 A 30", "? A 30 heard"};
        QTest::newRow("renumbering a range, each onto the address the one before left")
            << QStringList{"0 D1 10", "0 D2 11", "0 D3 12", "1000 D1 10", "1000 D2 11", "1000 D3 12",
                           "ask D1 20", "ask D2 10", "ask D3 11", "1500 D1 20", "1600 D2 10", "1700 D3 11",
                           "? D1 20 heard", "? D2 10 heard", "? D3 11 heard"};
        QTest::newRow("renumbered by hand, the last waits for its old address to fall silent")
            << QStringList{"0 D1 10", "0 D2 11", "1000 D1 10", "1000 D2 11", "1500 D1 20", "1600 D2 10",
                           "? D1 20 heard", "? D2 - questioned", "2600 D2 10", "? D2 - questioned", "3600 D2 10",
                           "? D2 10 heard"};
        QTest::newRow("another host takes the record while the device restarts, and gives it back")
            << QStringList{"0 A 14", "1000 A 14", "1500 A 22", "? A - questioned", "5000 A 22", "? A 22 heard",
                           "19500 A 22", "20000 A 14", "? A 14 disputed", "20500 A 22", "? A 14 disputed"};
        QTest::newRow("the other address taken by another device ends the question")
            << QStringList{"0 A 14", "1000 A 14", "1200 A 22", "? A - questioned", "1300 C 22", "? A 14 heard",
                           "? C 22 heard"};
        QTest::newRow("announcements on both groups are not a period")
            << QStringList{"0 A 14", "5 A 14", "1000 A 14", "1005 A 14", "2000 A 14", "2005 A 14", "2100 A 30",
                           "3900 A 30", "? A - questioned", "4600 A 30", "? A 30 heard"};
        QTest::newRow("the clock wraps")
            << QStringList{"2147483000 A 14", "-2147483296 A 14", "-2147482500 A 22", "? A - questioned",
                           "-2147478000 A 22", "? A 22 heard"};

        // Another host announces A's id from .30 while A announces from its own .19: in dispute,
        // requests go to .19 and never to .30, whatever the program itself does to A.
        const QStringList dispute{"0 A 19", "1000 A 19", "1200 A 30", "? A - questioned", "2000 A 19",
                                  "? A 19 disputed", "never A 30", "2200 A 30", "3000 A 19", "3200 A 30"};
        QTest::newRow("two hosts: the user's restart")
            << dispute + QStringList{// "succ": the library drops it while it restarts, silent 10 s
                                     "forget A", "? A - gone", "4200 A 30", "6200 A 30", "8200 A 30",
                                     "10200 A 30", "12200 A 30", "? A - gone", "held A -",
                                     // back at its own address
                                     "13000 A 19", "? A 19 disputed", "other A 30",
                                     // dropped once more while the restart is held off
                                     "forget A", "13200 A 30", "? A - gone", "14000 A 19", "? A 19 disputed",
                                     "14200 A 30", "15000 A 19", "15200 A 30", "16000 A 19",
                                     "? A 19 disputed",
                                     // the other host stops: the dispute ends
                                     "26000 A 19", "? A 19 heard"};
        QTest::newRow("two hosts: automatic addressing, back at a new address")
            << dispute + QStringList{"forget A", "4200 A 30", "6200 A 30",
                                     // neither address can be told for the device's: nothing goes
                                     "7000 A 32", "? A - unclear", "held A 32", "other A 30", "never A 32",
                                     "7200 A 30", "8000 A 32", "8200 A 30", "9000 A 32", "? A - unclear",
                                     // the other host stops: the new address is its own
                                     "may A 32", "18000 A 32", "? A 32 heard", "19000 A 32", "? A 32 heard"};
        QTest::newRow("two hosts: back at a new address, then at its own")
            << dispute + QStringList{"forget A", "4200 A 30", "5000 A 32", "? A - unclear", "5500 A 19",
                                     "? A 19 disputed", "other A 30", "held A 19"};
        QTest::newRow("two hosts: a fixed address")
            << dispute + QStringList{"ask A 40", "forget A", "4200 A 30", "6200 A 30", "? A - gone",
                                     // where it was asked to go: its own
                                     "7000 A 40", "? A 40 disputed", "other A 30", "7200 A 30", "8000 A 40",
                                     "? A 40 disputed"};
        QTest::newRow("two hosts: another id announced once from the device's address")
            << dispute + QStringList{"3300 X 19", "? X 19 heard", "? A - disputed", "held A -", "3400 A 30",
                                     "3800 A 30", "? A - disputed",
                                     // the device again: its address back
                                     "4000 A 19", "? A 19 disputed", "? X - heard", "5000 A 19", "5200 A 30",
                                     "? A 19 disputed"};
        // Both heard for longer than a move's few seconds: the device is switched off afterwards.
        QStringList longDispute = dispute;
        for (int t = 4000; t <= 11000; t += 1000)
            longDispute << QStringLiteral("%1 A 19").arg(t) << QStringLiteral("%1 A 30").arg(t + 200);
        QTest::newRow("two hosts: a newcomer at its address while it is switched off")
            << longDispute + QStringList{// silent: its requests wait for it
                                         "12200 A 30", "13200 A 30", "14200 A 30", "? A - disputed", "held A 19",
                                         "16200 A 30", "19200 A 30", "21200 A 30", "? A - disputed",
                                         // a newcomer at .19
                                         "22000 B 19", "? B 19 heard", "? A - disputed", "22200 A 30",
                                         "23200 A 30", "? A - disputed",
                                         // switched on, it gets another address while the other host
                                         // still announces
                                         "24000 A 20", "? A - unclear", "held A 20", "other A 30", "never A 20",
                                         "24200 A 30", "25000 A 20", "? A - unclear", "? B 19 heard",
                                         "may A 20", "35000 A 20", "? A 20 heard"};
        QTest::newRow("two hosts: a device announcing every 10 s keeps its address")
            << QStringList{"0 A 19", "10000 A 19", "10200 A 30", "20000 A 19", "? A 19 disputed", "never A 30",
                           "20200 A 30", "25200 A 30", "28200 A 30", "? A 19 disputed", "30000 A 19",
                           "30200 A 30", "38500 A 30", "? A 19 disputed", "40000 A 19", "? A 19 disputed"};
        QTest::newRow("a device gone long: the other host takes its record, and gives it back")
            << longDispute + QStringList{"21200 A 30", "? A - disputed", "41200 A 30", "may A 30", "71200 A 30",
                                         "? A 30 heard", "79000 A 19", "? A 19 disputed"};
        // The user restarts A, heard at .19 alone; meanwhile another host starts announcing its id
        // from .30. Requests wait for A, never go to .30.
        const QStringList restart{"0 A 19", "1000 A 19", "2000 A 19", "restart A", "forget A", "? A - gone",
                                  "never A 30", "4000 A 30", "? A - gone", "held A -"};
        QTest::newRow("one host: the user's restart, another host announces its id meanwhile")
            << restart + QStringList{"6000 A 30", "8000 A 30", "10000 A 30", "? A - gone", "held A -",
                                     // back at its own address: itself, in dispute with the other
                                     "12000 A 19", "? A 19 disputed", "other A 30", "12200 A 30", "13000 A 19",
                                     "? A 19 disputed",
                                     // the other host stops: the dispute ends
                                     "22000 A 19", "? A 19 heard"};
        QTest::newRow("one host: the user's restart, back at a new address while another host announces")
            << restart + QStringList{"6000 A 30", "7000 A 32", "? A - unclear", "held A 32", "other A 30",
                                     "never A 32", "7200 A 30", "8000 A 32", "? A - unclear", "may A 32",
                                     "17000 A 32", "? A 32 heard"};
        QTest::newRow("one host: the user's restart, never back: the other host takes the record after a minute")
            << restart + QStringList{"30000 A 30", "? A - gone", "61000 A 30", "? A - gone", "may A 30",
                                     "62500 A 30", "? A 30 heard"};
        QTest::newRow("one host: the user's restart, back at its own address with nobody else")
            << QStringList{"0 A 19", "1000 A 19", "restart A", "forget A", "? A - gone", "11000 A 19",
                           "? A 19 heard", "12000 A 19", "? A 19 heard"};
        // The user's changes that can move a device, each marked as the restart is.
        QTest::newRow("the user's restart: announcing on long after its answer, then another host while it is silent")
            << QStringList{"0 A 19", "1000 A 19", "restart A", "forget A", "2000 A 19", "3000 A 19", "4000 A 19",
                           "5000 A 19", "? A 19 heard", "never A 30",
                           // silent from 5000; another host at .30 from 5500
                           "5500 A 30", "? A 19 disputed", "6500 A 30", "8500 A 30", "? A - disputed",
                           // back at a new address while the other host announces: nothing to either
                           "15000 A 32", "? A - unclear", "held A 32", "other A 30", "never A 32", "15500 A 30",
                           "16000 A 32", "? A - unclear", "may A 32", "27000 A 32", "? A 32 heard"};
        QTest::newRow("automatic addressing: another host while it is silent, back at a new address")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "restart A", "forget A", "never A 30", "3000 A 30",
                           "? A - gone", "4000 A 30", "6000 A 30", "? A - gone", "7000 A 32", "? A - unclear",
                           "never A 32", "7500 A 30", "8000 A 32", "? A - unclear", "may A 32", "17000 A 32",
                           "? A 32 heard"};
        QTest::newRow("a fixed address: another host while it is silent, back where it was asked to go")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "ask A 40", "restart A", "forget A", "never A 30",
                           "6000 A 30", "? A - gone", "8000 A 30", "? A - gone", "9000 A 40", "? A 40 disputed",
                           "9500 A 30", "10000 A 40", "? A 40 disputed", "20000 A 40", "? A 40 heard"};
        QTest::newRow("the user's restart: another host at a new address once its own is silent, then it is back")
            << QStringList{"0 A 19", "1000 A 19", "restart A", "2000 A 19", "3000 A 19", "? A 19 heard",
                           // silent from 3000 yet still in the library: a new address is itself...
                           "9000 A 30", "? A 30 heard", "10000 A 30",
                           // ...until it is heard at its own: it takes it back, the other is another host
                           "12000 A 19", "? A 19 disputed", "other A 30", "12500 A 30", "13000 A 19",
                           "? A 19 disputed"};
        // A fixed address, answered yes: the device is heard there at once, then restarts
        // (silent) while another host names it from a third address; that host is not it.
        const QStringList fixedEarly{"0 A 19", "1000 A 19", "2000 A 19", "ask A 40", "restart A", "never A 50"};
        QTest::newRow("a fixed address: heard there at once, then silent while another host names it")
            << fixedEarly + QStringList{"forget A", "2100 A 40", "? A 40 heard", "3100 A 40", "5000 A 50",
                                        "? A 40 disputed", "6000 A 50", "? A - disputed", "7000 A 50",
                                        "10000 A 50", "14000 A 50", "? A - disputed", "held A 40",
                                        // back after its restart
                                        "18100 A 40", "? A 40 disputed", "other A 50", "18500 A 50",
                                        "19100 A 40", "? A 40 disputed",
                                        // the other host stops: the dispute ends
                                        "30000 A 40", "? A 40 heard"};
        QTest::newRow("a fixed address: heard there at once, dropped after, then another host")
            << fixedEarly + QStringList{"2010 A 40", "forget A", "? A - gone", "5000 A 50", "? A - gone",
                                        "10000 A 50", "14000 A 50", "? A - gone", "17000 A 40",
                                        "? A 40 disputed", "other A 50", "17500 A 50", "18000 A 40",
                                        "? A 40 disputed"};
        // Back at a new address after the user's restart, it moves on once more by itself (a
        // link-local address, then its lease): followed once the first falls silent.
        const QStringList twoMoves{"0 A 19", "1000 A 19", "restart A", "forget A", "13000 A 32", "14000 A 32",
                                   "15000 A 33", "? A - questioned"};
        QTest::newRow("quiet network: the user's restart, back at a new address, then its lease")
            << twoMoves + QStringList{"16000 A 33", "? A - questioned", "17000 A 33", "? A 33 heard",
                                      "18000 A 33", "? A 33 heard"};
        QTest::newRow("the user's restart, back at a new address, then named from another while it announces")
            << twoMoves + QStringList{"never A 32", "never A 33", "15500 A 32", "? A - unclear", "16000 A 33",
                                      "16500 A 32", "17000 A 33", "? A - unclear"};
        // Nobody else names it: back at a new address (a new lease), it is itself at once.
        QTest::newRow("quiet network: the user's restart, back at a new address")
            << QStringList{"0 A 19", "1000 A 19", "restart A", "forget A", "? A - gone", "13000 A 32",
                           "? A 32 heard", "14000 A 32", "? A 32 heard"};
        QTest::newRow("quiet network: automatic addressing, back at a new address still in the library")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "restart A", "9000 A 32", "? A 32 heard"};
        // Given an automatic address, it says yes, announces on where it was and takes its new
        // lease a while later without a restart; nobody else names it. It is followed there once
        // its old address has missed an announcement.
        QTest::newRow("automatic addressing without a restart: its lease 1.5 s later")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "readdress A", "forget A", "2500 A 19",
                           "? A 19 heard", "3500 A 20", "? A - questioned", "never A 19", "4500 A 20",
                           "? A 20 heard", "5500 A 20", "? A 20 heard"};
        QTest::newRow("automatic addressing without a restart: its lease 10 s later")
            << QStringList{"0 A 19", "1000 A 19", "readdress A", "forget A", "2000 A 19", "3000 A 19",
                           "4000 A 19", "5000 A 19", "6000 A 19", "7000 A 19", "8000 A 19", "9000 A 19",
                           "10000 A 19", "11000 A 19", "11900 A 20", "? A - questioned", "12900 A 20",
                           "? A 20 heard"};
        QTest::newRow("automatic addressing: silent 2.5 s, then its new lease")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "readdress A", "forget A", "4500 A 20",
                           "? A 20 heard", "5500 A 20", "? A 20 heard"};
        QTest::newRow("automatic addressing: silent 1 s, then its new lease")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "readdress A", "forget A", "3000 A 20",
                           "? A - gone", "4000 A 20", "? A 20 heard"};
        QTest::newRow("automatic addressing: announcing every 5 s, an 8 s restart")
            << QStringList{"0 A 19", "5000 A 19", "10000 A 19", "readdress A", "forget A", "18000 A 20",
                           "? A 20 heard", "23000 A 20", "? A 20 heard"};
        QTest::newRow("automatic addressing: another host while it still announces")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "readdress A", "forget A", "2500 A 19",
                           "never A 30", "3000 A 30", "? A - questioned", "3500 A 19", "? A 19 disputed",
                           "other A 30", "4000 A 30", "4500 A 19", "5000 A 30", "? A 19 disputed"};
        QTest::newRow("automatic addressing: another host at once, while it still announces")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "readdress A", "forget A", "never A 30",
                           "2300 A 30", "? A - gone", "3000 A 19", "? A 19 disputed", "other A 30", "3300 A 30",
                           "4000 A 19", "? A 19 disputed"};
        // A fixed address, answered yes; it restarts and comes back where it was (the address was
        // not taken): where it is heard is where it is.
        QTest::newRow("a fixed address not taken: back at its old address")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "ask A 40", "readdress A", "forget A",
                           "2500 A 19", "3500 A 19", "? A 19 heard", "12000 A 19", "? A 19 heard", "13000 A 19",
                           "? A 19 heard", "14000 A 19", "? A 19 heard"};
        QTest::newRow("a fixed address taken, then given up: back at its old address")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "ask A 40", "readdress A", "forget A",
                           "2100 A 40", "? A 40 heard", "3100 A 40", "7000 A 19", "? A 19 heard", "8000 A 19",
                           "? A 19 heard", "9000 A 19", "? A 19 heard"};
        QTest::newRow("a fixed address: announcing on where it was, then another host while it is silent")
            << QStringList{"0 A 10", "1000 A 10", "2000 A 10", "ask A 50", "readdress A", "forget A", "4000 A 10",
                           "5000 A 10", "6000 A 10", "7000 A 10", "never A 60", "8000 A 60", "? A 10 disputed",
                           "9000 A 60", "10000 A 60", "11000 A 60", "11500 A 50", "? A 50 disputed"};
        QTest::newRow("a fixed address taken before its answer came, then given up")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "ask A 40", "2100 A 40", "readdress A", "forget A",
                           "2200 A 40", "? A 40 heard", "3200 A 40", "7000 A 19", "? A 19 heard", "8000 A 19",
                           "? A 19 heard"};
        QTest::newRow("a fixed address taken, then given up: back at once")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "ask A 40", "readdress A", "forget A",
                           "2100 A 40", "3100 A 40", "never A 19", "3600 A 19", "? A - questioned", "may A 19",
                           "4700 A 19", "? A 19 heard", "5700 A 19", "? A 19 heard"};
        QTest::newRow("a fixed address not taken: back at its old address, silent meanwhile")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "ask A 40", "readdress A", "forget A",
                           "12000 A 19", "? A 19 heard", "13000 A 19", "? A 19 heard"};
        // Another host names the device from .18 while it announces from .10; one announcement of
        // a new id comes from .18, one from .10. The device keeps .10 and nothing goes to .18.
        const QStringList third{"0 A 10", "1000 A 10", "1200 A 18", "2000 A 10", "? A 10 disputed", "never A 18",
                                "2200 A 18", "3000 A 10"};
        QTest::newRow("a third host at the other host's address, then at the device's")
            << third + QStringList{"3100 X 18", "3200 A 18", "? A 10 disputed", "3300 X 10", "? X 10 heard",
                                   "3400 A 18", "4000 A 10", "? A 10 disputed", "4200 A 18", "5000 A 10",
                                   "? A 10 disputed"};
        QTest::newRow("a third host at the device's address, then at the other host's")
            << third + QStringList{"3100 X 10", "3200 A 18", "3300 X 18", "3400 A 18", "4000 A 10",
                                   "? A 10 disputed", "4200 A 18", "5000 A 10", "? A 10 disputed"};
        // One device on two interfaces: the user's pick may be changed while both announce.
        QTest::newRow("start-up: two interfaces, the user's pick changed")
            << QStringList{"startup", "0 A 30", "300 A 19", "1000 A 30", "? A - unclear", "choose A 30",
                           "1300 A 19", "2000 A 30", "? A 30 disputed", "chosen A yes", "choose A 19",
                           "2300 A 19", "? A 19 disputed", "other A 30", "chosen A yes", "3000 A 30",
                           "3300 A 19", "? A 19 disputed", "choose A 30", "4000 A 30", "? A 30 disputed",
                           "other A 19",
                           // one stops: the dispute ends
                           "5000 A 30", "14000 A 30", "? A 30 heard", "chosen A no"};
        // The first host heard is not the device by being first: both already announce.
        QTest::newRow("start-up: two hosts announce one id")
            << QStringList{"startup", "0 A 30", "? A 30 heard", "300 A 19", "? A - questioned", "never A 30", "never A 19",
                           "1000 A 30", "? A - unclear", "held A 30", "other A 19", "1300 A 19", "2000 A 30", "2300 A 19",
                           "? A - unclear",
                           // the other host stops: the one left is the device
                           "3300 A 19", "4300 A 19", "may A 19", "11300 A 19", "? A 19 heard", "12300 A 19",
                           "? A 19 heard"};
        QTest::newRow("start-up: two hosts announce one id, the second one stops")
            << QStringList{"startup", "0 A 30", "400 A 19", "? A - questioned", "1000 A 30", "? A - unclear", "2000 A 30",
                           "10000 A 30",
                           "? A 30 heard"};
        // Another host already names the id as the program starts; the device is switched on
        // periods later. Neither can be told for it until the user chooses.
        const QStringList switchedOnLater{"startup", "0 A 30", "1000 A 30", "2000 A 30", "3500 A 19",
                                          "? A - questioned", "never A 30", "never A 19", "4000 A 30",
                                          "? A - unclear", "held A 30", "other A 19", "4500 A 19", "5000 A 30",
                                          "? A - unclear"};
        QTest::newRow("start-up: the device switched on beside a host naming its id")
            << switchedOnLater + QStringList{"8000 A 30", "8500 A 19", "12000 A 30", "12500 A 19", "16000 A 30",
                                             "16500 A 19", "? A - unclear",
                                             // the other host stops: the device is the one left
                                             "20500 A 19", "may A 19", "24500 A 19", "? A 19 heard"};
        QTest::newRow("start-up: the device switched on beside a host naming its id, the user chooses it")
            << switchedOnLater + QStringList{"choose A 19", "5200 A 30", "? A - unclear", "may A 19", "5500 A 19",
                                             "? A 19 disputed", "other A 30", "held A 19", "6000 A 30",
                                             "6500 A 19", "? A 19 disputed",
                                             // the other host stops: the dispute ends
                                             "16500 A 19", "? A 19 heard"};
        QTest::newRow("start-up: two hosts announce one id, the user chooses the first")
            << QStringList{"startup", "0 A 30", "300 A 19", "1000 A 30", "? A - unclear", "never A 19",
                           "choose A 30", "1300 A 19", "? A - unclear", "may A 30", "2000 A 30",
                           "? A 30 disputed", "other A 19", "2300 A 19", "3000 A 30", "? A 30 disputed"};
        QTest::newRow("start-up: a second host a while after the program started")
            << QStringList{"startup", "0 A 19", "10000 A 19", "20000 A 19", "21000 A 30", "? A - questioned",
                           "30000 A 19", "? A - unclear"};
        QTest::newRow("start-up: the first host answered us, a second host is another host")
            << QStringList{"startup", "0 A 19", "answered A 19", "10000 A 19", "20000 A 19", "21000 A 30",
                           "? A - questioned", "never A 30", "30000 A 19", "? A 19 disputed", "31000 A 30",
                           "? A 19 disputed"};
        QTest::newRow("start-up: an answer from another address than the one it holds tells nothing")
            << QStringList{"startup", "0 A 19", "answered A 25", "10000 A 19", "20000 A 19", "21000 A 30",
                           "30000 A 19", "? A - unclear"};
        // Long after start-up a device appears and another host names it at once: that host
        // started later.
        QTest::newRow("after start-up: a second host names a device that has just appeared")
            << QStringList{"0 B 10", "1000 B 10", "20000 A 19", "20300 A 30", "? A - questioned", "21000 A 19",
                           "? A 19 disputed", "never A 30", "21300 A 30", "22000 A 19", "? A 19 disputed"};
        // A device heard alone for a period before a second host: it keeps its address.
        QTest::newRow("after start-up: a second host names a device heard alone for a period")
            << QStringList{"0 A 19", "1000 A 19", "1400 A 30", "? A - questioned", "2000 A 19",
                           "? A 19 disputed"};
        // What a move long ago leaves behind.
        QTest::newRow("moved long ago: another host at the address it left takes nothing")
            << QStringList{"0 A 14", "1000 A 14", "2000 A 14", "6000 A 20", "? A 20 heard", "7000 A 20",
                           "8000 A 20", "70000 A 20", "never A 14", "71000 A 20", "71500 A 14",
                           "? A - questioned", "72000 A 20", "? A 20 disputed", "73000 A 20", "73500 A 14",
                           "? A 20 disputed"};
        QTest::newRow("moved, then the user's restart: back at its address it is itself")
            << QStringList{"0 A 14", "1000 A 14", "2000 A 14", "6000 A 20", "7000 A 20", "8000 A 20",
                           "restart A", "forget A", "? A - gone", "20000 A 20", "? A 20 heard", "21000 A 20",
                           "? A 20 heard"};
        QTest::newRow("moved, vanished, then the user's restart: another host at its old address is not it")
            << QStringList{"0 A 14", "1000 A 14", "2000 A 14", "6000 A 20", "7000 A 20", "forget A",
                           "9000 A 20", "10000 A 20", "restart A", "forget A", "never A 14", "10500 A 14",
                           "11500 A 14", "? A - gone", "14000 A 14", "17000 A 14", "20000 A 20", "? A 20 disputed",
                           "other A 14", "20500 A 14", "? A 20 disputed"};
        // A new lease without a restart, and firmware that keeps the old address a moment: heard
        // at both for a few seconds, then only at the new one. That is a move, not two hosts.
        QTest::newRow("a new lease, the old address heard 3 s beside it")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "2500 A 20", "3000 A 19", "? A 19 disputed",
                           "3500 A 20", "4000 A 19", "4500 A 20", "5000 A 19", "5500 A 20", "6500 A 20",
                           "8500 A 20", "? A 20 heard", "9500 A 20", "? A 20 heard"};
        QTest::newRow("automatic addressing: the old address heard 3 s beside the lease")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "readdress A", "forget A", "3000 A 19",
                           "3500 A 20", "4000 A 19", "? A 19 disputed", "4500 A 20", "5000 A 19", "5500 A 20",
                           "6000 A 19", "6500 A 20", "7500 A 20", "8500 A 20", "9500 A 20", "? A 20 heard",
                           "10500 A 20", "? A 20 heard"};
        // Followed to a new address, it was heard there before another host names it from a third:
        // the address already heard is where it went, the later one is another host.
        QTest::newRow("a move: a third host named after the new address was heard")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "2500 A 20", "3500 A 20", "4500 A 20",
                           "never A 30", "5000 A 30", "? A - questioned", "other A 20", "5500 A 20",
                           "? A 20 heard", "6000 A 30", "? A 20 disputed", "other A 30", "6500 A 20",
                           "? A 20 disputed"};
        QTest::newRow("automatic addressing: a third host named after the lease was heard twice")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "readdress A", "forget A", "2500 A 19",
                           "3500 A 19", "4000 A 20", "5000 A 20", "? A - questioned", "never A 30", "5500 A 30",
                           "? A - questioned", "other A 20", "6000 A 20", "? A 20 heard", "6500 A 30",
                           "? A 20 disputed", "other A 30", "7000 A 20", "? A 20 disputed"};
        QTest::newRow("automatic addressing: silent, the lease heard twice, then a third host")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "readdress A", "forget A", "2300 A 20",
                           "3300 A 20", "? A - gone", "other A 20", "never A 30", "3800 A 30", "? A - gone",
                           "other A 20", "4300 A 20", "? A 20 heard", "4800 A 30", "? A 20 disputed",
                           "other A 30", "5300 A 20", "? A 20 disputed"};
        QTest::newRow("a move: a third host while its own address still announces")
            << QStringList{"0 A 19", "1000 A 19", "1500 A 20", "never A 30", "1800 A 30", "? A - questioned",
                           "other A 20", "2000 A 19", "? A 19 disputed", "other A 20", "2500 A 20", "2800 A 30",
                           "3000 A 19", "? A 19 disputed"};
        QTest::newRow("the period outlives the library: a move waits two periods, not 8 s")
            << QStringList{"0 A 19", "1000 A 19", "2000 A 19", "forget A", "2500 A 19", "3500 A 25",
                           "? A - questioned", "5100 A 25", "? A 25 heard"};
    }

    void addresses()
    {
        QFETCH(QStringList, script);
        if (script.value(0) == QLatin1String("startup")) {
            script.removeFirst();
        } else {
            // Another device heard ten minutes before the script begins: the program has listened
            // a long while.
            const uint32_t firstMs = uint32_t(script.value(0).section(QLatin1Char(' '), 0, 0).toLongLong());
            DeviceAccounts::heard(QStringLiteral("Z"), addr("99"), int32_t(firstMs - 600000u));
        }
        QVector<QPair<QString, uint32_t>> never;
        for (const QString &line : qAsConst(script)) {
            const QStringList w = line.split(QLatin1Char(' '));
            const auto ipText = [](uint32_t ip) { return QString::fromLatin1(ipToText(ip)); };
            if (w.at(0) == QLatin1String("?")) {
                uint32_t to = 0;
                const bool kept = DeviceAccounts::lookUp(w.at(1), &to);
                QCOMPARE(ipText(DeviceAccounts::sendAddress(w.at(1))) + QLatin1Char(' ') +
                             (kept ? stateName(DeviceAccounts::state(w.at(1))) : QStringLiteral("gone")),
                         ipText(addr(w.at(2))) + QLatin1Char(' ') + w.at(3));
                QCOMPARE(ipText(to), ipText(addr(w.at(2))));
            } else if (w.at(0) == QLatin1String("ask")) {
                DeviceAccounts::expectMove(w.at(1), addr(w.at(2)));
            } else if (w.at(0) == QLatin1String("restart")) {
                DeviceAccounts::restarting(w.at(1));
            } else if (w.at(0) == QLatin1String("readdress")) {
                DeviceAccounts::readdressed(w.at(1));
            } else if (w.at(0) == QLatin1String("chosen")) {
                QCOMPARE(DeviceAccounts::chosenByUser(w.at(1)), w.at(2) == QLatin1String("yes"));
            } else if (w.at(0) == QLatin1String("answered")) {
                DeviceAccounts::answered(w.at(1), addr(w.at(2)));
            } else if (w.at(0) == QLatin1String("choose")) {
                QVERIFY(DeviceAccounts::choose(w.at(1), addr(w.at(2))));
            } else if (w.at(0) == QLatin1String("forget")) {
                DeviceAccounts::forget(w.at(1));
            } else if (w.at(0) == QLatin1String("held")) {
                QCOMPARE(ipText(DeviceAccounts::heldAddress(w.at(1))), ipText(addr(w.at(2))));
            } else if (w.at(0) == QLatin1String("other")) {
                QCOMPARE(ipText(DeviceAccounts::otherAddress(w.at(1))), ipText(addr(w.at(2))));
            } else if (w.at(0) == QLatin1String("never")) {
                never.append({w.at(1), addr(w.at(2))});
            } else if (w.at(0) == QLatin1String("may")) {
                never.removeAll({w.at(1), addr(w.at(2))});
            } else {
                DeviceAccounts::heard(w.at(1), addr(w.at(2)), int32_t(w.at(0).toLongLong()));
            }
            // One device per address, always.
            for (const char *id : {"A", "B", "C", "X", "D1", "D2", "D3"}) {
                const uint32_t held = DeviceAccounts::heldAddress(QString::fromLatin1(id));
                if (held != 0)
                    QCOMPARE(DeviceAccounts::holderOf(held), QString::fromLatin1(id));
            }
            // Where requests must not go, after every step.
            for (const auto &n : qAsConst(never)) {
                if (DeviceAccounts::sendAddress(n.first) == n.second)
                    QFAIL(qPrintable(QStringLiteral("after \"%1\" requests to %2 go to %3")
                                         .arg(line, n.first, ipText(n.second))));
            }
        }
    }

    // What an announcement tells the library to do about other devices.
    void othersAreTold()
    {
        DeviceAccounts::heard(QStringLiteral("A"), addr("14"), 0);
        DeviceAccounts::heard(QStringLiteral("B"), addr("15"), 0);
        DeviceAccounts::Verdict v = DeviceAccounts::heard(QStringLiteral("A"), addr("15"), 1000);
        QVERIFY(!v.taken);
        QVERIFY(v.stateChanged);
        QCOMPARE(v.others.size(), 1);
        QCOMPARE(v.others.at(0).devId, QStringLiteral("B"));
        QCOMPARE(v.others.at(0).from, addr("15"));
        QCOMPARE(v.others.at(0).to, 0u);

        v = DeviceAccounts::heard(QStringLiteral("B"), addr("14"), 1100);
        QVERIFY(v.taken);
        QCOMPARE(v.others.size(), 1);
        QCOMPARE(v.others.at(0).devId, QStringLiteral("A"));
        QCOMPARE(v.others.at(0).from, addr("14"));
        QCOMPARE(v.others.at(0).to, addr("15"));

        DeviceAccounts::forget(QStringLiteral("A"));
        QVERIFY(DeviceAccounts::holderOf(addr("15")).isEmpty());
        uint32_t to = 1;
        QVERIFY(!DeviceAccounts::lookUp(QStringLiteral("A"), &to));
        QVERIFY(DeviceAccounts::lookUp(QStringLiteral("B"), &to));
        QCOMPARE(to, addr("14"));
    }

    // A stranger's datagram from the other host of a dispute holds that address only until the
    // device's next one from there; where the stranger was last heard stays.
    void strangerAtTheOtherHostIsHeardThere()
    {
        const QString dev = QStringLiteral("D");
        const QString stranger = QStringLiteral("S");
        DeviceAccounts::heard(QStringLiteral("Z"), addr("99"), -600000);
        for (int32_t t = 0; t <= 3000; t += 1000)
            DeviceAccounts::heard(dev, addr("18"), t);
        DeviceAccounts::heard(dev, addr("19"), 3100);
        DeviceAccounts::heard(dev, addr("18"), 4000);
        QCOMPARE(DeviceAccounts::state(dev), DeviceAccounts::State::Disputed);
        QCOMPARE(DeviceAccounts::lastHeardAt(stranger), 0u);
        DeviceAccounts::heard(stranger, addr("19"), 4100);
        QCOMPARE(DeviceAccounts::holderOf(addr("19")), stranger);
        DeviceAccounts::heard(dev, addr("19"), 4101);
        QVERIFY(DeviceAccounts::holderOf(addr("19")).isEmpty());
        QCOMPARE(DeviceAccounts::state(dev), DeviceAccounts::State::Disputed);
        QCOMPARE(DeviceAccounts::otherAddress(dev), addr("19"));
        QCOMPARE(DeviceAccounts::sendAddress(dev), addr("18"));
        QCOMPARE(DeviceAccounts::lastHeardAt(stranger), addr("19"));
        QCOMPARE(DeviceAccounts::lastHeardAt(dev), addr("19"));
    }

    // Given a fixed address, back where it was: the verdict names the address not taken, once.
    void fixedAddressNotTakenIsTold()
    {
        const QString a = QStringLiteral("A");
        DeviceAccounts::heard(QStringLiteral("Z"), addr("99"), -600000);
        for (int t = 0; t <= 2000; t += 1000)
            DeviceAccounts::heard(a, addr("19"), t);
        DeviceAccounts::expectMove(a, addr("40"));
        DeviceAccounts::readdressed(a);
        DeviceAccounts::forget(a);
        QCOMPARE(DeviceAccounts::heard(a, addr("40"), 2100).notTaken, 0u);
        QCOMPARE(DeviceAccounts::heard(a, addr("40"), 3100).notTaken, 0u);
        QCOMPARE(DeviceAccounts::heard(a, addr("19"), 7000).notTaken, addr("40"));
        QCOMPARE(DeviceAccounts::heard(a, addr("19"), 8000).notTaken, 0u);

        // Never heard there: back at its old address after its restart.
        const QString b = QStringLiteral("B");
        for (int t = 0; t <= 2000; t += 1000)
            DeviceAccounts::heard(b, addr("20"), t);
        DeviceAccounts::expectMove(b, addr("41"));
        DeviceAccounts::readdressed(b);
        DeviceAccounts::forget(b);
        QCOMPARE(DeviceAccounts::heard(b, addr("20"), 2500).notTaken, 0u);
        QCOMPARE(DeviceAccounts::heard(b, addr("20"), 12000).notTaken, addr("41"));
        QCOMPARE(DeviceAccounts::heard(b, addr("20"), 13000).notTaken, 0u);
        QCOMPARE(DeviceAccounts::sendAddress(b), addr("20"));
    }

    void moveAfter_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("disputed");
        QTest::addColumn<int>("ms");
        QTest::newRow("unknown") << 0 << false << 8000;
        QTest::newRow("one second") << 1000 << false << 2500;
        QTest::newRow("two seconds") << 2000 << false << 4500;
        QTest::newRow("fast") << 300 << false << 1500;
        QTest::newRow("slow") << 5000 << false << 8000;
        QTest::newRow("in dispute") << 1000 << true << 8000;
        QTest::newRow("past any period") << 2000000000 << false << 8000;
    }

    void moveAfter()
    {
        QFETCH(int, period);
        QFETCH(bool, disputed);
        QFETCH(int, ms);
        QCOMPARE(DeviceAccounts::moveAfterMs(period, disputed), ms);
    }
};

QTEST_GUILESS_MAIN(TestDeviceAccount)
#include "tst_deviceaccount.moc"
