/*
 * Answers the request datagrams of one simulated device. handle() parses a datagram as JSON, drops
 * what the record silences and passes the rest to answer(), which matches port and "ops" and
 * builds the reply from the names, locks, levels and the shared SimSettings. Back in handle(),
 * answer budgets and configured refusals are applied to the finished reply before it is sent. A
 * rename of the device can be held back until answerLeaving() sees its reply go out. writeTo()
 * stores names, password and locks under the same keys the constructor reads, so a device built
 * from that record starts with them.
 */
#include "simqueries.h"

#include "simsettings.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

constexpr quint16 kInfoPort = 9992;
constexpr quint16 kConfigPort = 9993;
constexpr quint16 kSettingsPort = 9994;
constexpr quint16 kLockPort = 9995;
constexpr quint16 kDspPort = 8999;
constexpr quint16 kUartPort = 7999;

// A value of another JSON type counts as missing: {"val": 3} yields the fallback, because request
// values are expected as texts.
QString text(const QJsonObject &o, const char *key, const QString &fallback = QString())
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

// Takes 16 as well as "16". The fallback covers a missing key or another type; a text that is no
// number gives 0, and so does a fractional number such as 2.5.
int number(const QJsonObject &o, const char *key, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toInt() : (v.isString() ? v.toString().toInt() : fallback);
}

// The list has exactly count entries, whatever the record gives. With count 3, prefix "Rx " and
// ["A"] in the record it is "A", "Rx 2", "Rx 3"; surplus names are dropped. Default names count
// from 1, while the ids in namePage() count from 0.
QStringList names(const QJsonObject &record, const char *key, const QString &prefix, int count)
{
    QStringList list;
    const QJsonArray given = record.value(QLatin1String(key)).toArray();
    for (int i = 0; i < count; ++i)
        list << (i < given.size() ? given.at(i).toString() : prefix + QString::number(i + 1));
    return list;
}

// Level texts of count channels: the record's array, else one falling value per channel.
QJsonArray levels(const QJsonObject &record, const char *key, int count)
{
    const QJsonArray given = record.value(QLatin1String(key)).toArray();
    // A given array is used whole, even when its length differs from count.
    if (!given.isEmpty())
        return given;
    QJsonArray arr;
    for (int i = 0; i < count; ++i) {
        // Channel 0 gets "-6.5", channel 1 "-15.5" and channel 9 "-87.5"; from channel 10 on the
        // value is below -90 (-96 there) and becomes "-inf".
        const int db = -6 - 9 * i;
        arr.append(db < -90 ? QStringLiteral("-inf") : QString::number(db) + QStringLiteral(".5"));
    }
    return arr;
}

// The common head of the JSON replies. It repeats "ops" so that the sender can match the reply to
// its request; callers add their own fields, and reason is used only when ok is false.
QJsonObject result(const QJsonObject &request, bool ok, const QString &reason = QString())
{
    QJsonObject o;
    o.insert(QStringLiteral("ops"), request.value(QLatin1String("ops")));
    o.insert(QStringLiteral("result"), ok ? QStringLiteral("succ") : QStringLiteral("fail"));
    if (!ok)
        o.insert(QStringLiteral("reason"), reason);
    return o;
}

bool positive(const QString &number)
{
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok && std::isfinite(v) && v > 0;
}

// The limit of 30 counts UTF-16 units after trimming, so callers must store the trimmed name, not
// the one they were given.
bool validName(const QString &name)
{
    return !name.trimmed().isEmpty() && name.trimmed().size() <= 30;
}

} // namespace

// Keeps a reference to settings, not a copy: the object must outlive this one, and changes made
// elsewhere show in the next answer.
SimQueries::SimQueries(const QString &devId, const QJsonObject &record, SimSettings *settings)
    : m_devId(devId)
    , m_settings(*settings)
{
    m_controlPort = quint16(number(record, "port", 9991));
    m_rxNames = names(record, "rxChNames", QStringLiteral("Rx "), number(record, "chNumRx", 8));
    m_txNames = names(record, "txChNames", QStringLiteral("Tx "), number(record, "chNumTx", 8));
    m_phyRxNames = names(record, "phyRxChNames", QStringLiteral("Mic "), number(record, "phyChNumRx", 2));
    m_phyTxNames = names(record, "phyTxChNames", QStringLiteral("Line "), number(record, "phyChNumTx", 2));
    // At least 1, or namePage() would return "idNext" equal to "idStart" and a controller paging
    // through the list would never get further.
    m_namePage = qMax(1, number(record, "namePage", 4));
    m_password = text(record, "password");
    m_lock = text(record, "lock", QStringLiteral("0x0"));
    m_dspLock = text(record, "dspLock", QStringLiteral("0x0"));
    for (const QJsonValue &v : record.value(QLatin1String("silent")).toArray())
        m_silent << v.toString();
    for (const QJsonValue &v : record.value(QLatin1String("fail")).toArray())
        m_failing << v.toString();
    m_failReason = text(record, "failReason", QStringLiteral("busy"));
    m_renameOnAnswer = record.value(QLatin1String("renameOnAnswer")).toBool();
    const QJsonObject limits = record.value(QLatin1String("answerLimit")).toObject();
    // Each entry is a countdown that handle() lowers; an "ops" without an entry has no limit.
    for (auto it = limits.begin(); it != limits.end(); ++it)
        m_answerLimit.insert(it.key(), it.value().toInt());
    const QJsonObject pollLimits = record.value(QLatin1String("pollAnswerLimit")).toObject();
    for (auto it = pollLimits.begin(); it != pollLimits.end(); ++it)
        m_pollAnswerLimit.insert(it.key(), it.value().toInt());
    // Keyed by "ops", so that answer() finds the array by the request's name. The name lists must
    // be filled by now, since their sizes set how many default levels are made.
    m_levels = QJsonObject{
        {QStringLiteral("getAllPhyVolumeDbRx"), levels(record, "phyLevelRx", m_phyRxNames.size())},
        {QStringLiteral("getAllPhyVolumeDbTx"), levels(record, "phyLevelTx", m_phyTxNames.size())},
        {QStringLiteral("getAllVolumeDbRx"), levels(record, "netLevelRx", m_rxNames.size())},
        {QStringLiteral("getAllVolumeDbTx"), levels(record, "netLevelTx", m_txNames.size())}};
    m_startMs = QDateTime::currentMSecsSinceEpoch();
}

QList<quint16> SimQueries::ports() const
{
    return {kInfoPort, kConfigPort, kSettingsPort, kLockPort, kDspPort, kUartPort};
}

// The result tells whether the request belongs here, not whether a reply was sent: silenced
// requests, spent budgets and a "setIp" for another device return true without calling reply.
bool SimQueries::handle(quint16 port, const QByteArray &data, const Reply &reply)
{
    if (port == kUartPort) {
        // The serial bridge answers in plain text.
        reply(port, "ok " + data.trimmed() + "\r\n");
        return true;
    }
    // Data that is no JSON object gives an empty request, which matches nothing in answer() and so
    // ends as not handled.
    const QJsonObject request = QJsonDocument::fromJson(data).object();
    const QString ops = text(request, "ops");
    // Tested before answer() runs, so a silenced setter changes nothing either.
    if (m_silent.contains(ops))
        return true;
    bool handled = false;
    QJsonObject o = answer(port, request, &handled);
    // A device that answered a few times and then fell silent. The pages' polls (they carry
    // "devName") may have a budget of their own, so that the start-up query does not spend it.
    QHash<QString, int> &limits =
        request.contains(QLatin1String("devName")) && m_pollAnswerLimit.contains(ops) ? m_pollAnswerLimit
                                                                                      : m_answerLimit;
    auto limit = limits.find(ops);
    // The budget is looked at after answer() has run, so past the limit it is the reply that is
    // missing while a setter has still done its work. With a limit of 2, the first two requests
    // lower it to 1 and 0 and are answered; the third finds 0 and gets nothing.
    if (handled && limit != limits.end()) {
        if (limit.value() <= 0)
            return true;
        --limit.value();
    }
    // Overwrites the result of a reply already built, keeping its other fields. This cannot undo a
    // change, so setters have to look at m_failing themselves before they store a value.
    if (handled && !o.isEmpty() && m_failing.contains(text(request, "ops"))) {
        o.insert(QStringLiteral("result"), QStringLiteral("fail"));
        o.insert(QStringLiteral("reason"), m_failReason);
    }
    // An empty object from a handled request means that this device stays quiet.
    if (handled && !o.isEmpty())
        reply(port, QJsonDocument(o).toJson(QJsonDocument::Compact));
    return handled;
}

// Returns one page of a name list and where the next begins. With 8 names and 4 per page,
// "idStart" 0 gives ids 0 to 3 and "idNext" 4, then 4 gives ids 4 to 7 and "idNext" 8. A start
// outside the list is clamped to its bounds, so one past the end gives an empty "arr".
QJsonObject SimQueries::namePage(QStringList &list, const QJsonObject &request)
{
    const int start = qBound(0, text(request, "idStart").toInt(), list.size());
    const int next = qMin(start + m_namePage, list.size());
    QJsonArray arr;
    for (int i = start; i < next; ++i)
        arr.append(
            QJsonObject{{QStringLiteral("id"), QString::number(i)}, {QStringLiteral("name"), list.at(i)}});
    QJsonObject o = result(request, true);
    o.insert(QStringLiteral("idStart"), QString::number(start));
    o.insert(QStringLiteral("idNext"), QString::number(next));
    o.insert(QStringLiteral("arr"), arr);
    return o;
}

// Changes one entry of the list it is given, so the four channel lists share it. The reply repeats
// id and name as they were sent, while the list keeps the trimmed name.
QJsonObject SimQueries::rename(QStringList &list, const QJsonObject &request)
{
    const QString id = text(request, "id");
    const QString name = text(request, "name");
    bool isNumber = false;
    const int index = id.toInt(&isNumber);
    // An "id" that is no number must be refused explicitly, since toInt() returns 0 for it and
    // channel 0 would be renamed.
    const bool ok = isNumber && index >= 0 && index < list.size() && validName(name);
    if (ok && !m_failing.contains(text(request, "ops")))
        list[index] = name.trimmed();
    QJsonObject o = result(request, ok, QStringLiteral("invalid"));
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    // A rename sent from the DSP diagram carries the DSP tag, and its answer repeats it.
    if (request.contains(QLatin1String("uiTag")))
        o.insert(QStringLiteral("uiTag"), request.value(QLatin1String("uiTag")));
    return o;
}

// Finds the request by port and "ops" together and builds its reply; the same "ops" on a port not
// listed for it is not handled. The branches are tried in order and the first match returns.
QJsonObject SimQueries::answer(quint16 port, const QJsonObject &request, bool *handled)
{
    const QString ops = text(request, "ops");
    // The tag selects the DSP lock instead of the device lock; both are guarded by the same
    // password.
    const bool dsp = text(request, "uiTag") == QLatin1String("dspUiTag");
    auto on = [&](quint16 expected, const char *name) {
        return port == expected && ops == QLatin1String(name);
    };
    *handled = true;
    // Its answer will be a refusal ("fail"): a setter changes nothing.
    const bool refused = m_failing.contains(ops);

    // Lock and password.
    if ((on(kLockPort, "getLock") && !dsp) || (on(kDspPort, "getLock") && dsp)) {
        QJsonObject o = result(request, true);
        o.insert(QStringLiteral("val"), dsp ? m_dspLock : m_lock);
        if (dsp)
            o.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        return o;
    }
    // Wider than "getLock": the lock port also takes a request with the DSP tag, which then sets
    // the DSP lock. The DSP port takes tagged requests only.
    if (ops == QLatin1String("setLock") && (port == kLockPort || (dsp && port == kDspPort))) {
        const bool ok = text(request, "password") == m_password;
        QJsonObject o = result(request, ok, QStringLiteral("mismatch"));
        if (ok)
            (dsp ? m_dspLock : m_lock) = text(request, "val");
        // Read after the assignment, so "val" is the new lock word on success and the unchanged
        // one on a mismatch.
        o.insert(QStringLiteral("val"), dsp ? m_dspLock : m_lock);
        if (dsp)
            o.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        return o;
    }
    if (on(kSettingsPort, "setPassword")) {
        const bool ok = text(request, "old") == m_password;
        if (ok)
            m_password = text(request, "new");
        QJsonObject o = result(request, ok, QStringLiteral("mismatch"));
        o.insert(QStringLiteral("old"), text(request, "old"));
        o.insert(QStringLiteral("new"), text(request, "new"));
        if (request.contains(QLatin1String("isByself")))
            o.insert(QStringLiteral("isByself"), text(request, "isByself"));
        return o;
    }

    // Queries.
    if (on(kSettingsPort, "getVersion")) {
        QJsonObject o = result(request, true);
        for (const char *key : {"version", "oemCode", "sampleRateArr", "packetTimeDivArr", "ptpPriority",
                                "ptpDomain", "ptpDscp"})
            o.insert(QLatin1String(key), m_settings.value(QLatin1String(key)));
        return o;
    }
    if (on(kSettingsPort, "getDebugInfo")) {
        QJsonObject o = result(request, true);
        o.insert(QStringLiteral("model"), m_settings.value(QLatin1String("model")));
        o.insert(QStringLiteral("temp"), m_settings.value(QLatin1String("temp")));
        o.insert(QStringLiteral("devName"), m_settings.value(QLatin1String("name")));
        QString uptime = m_settings.value(QLatin1String("uptime")).toString();
        // A configured uptime is reported as it stands. Otherwise the time since construction is
        // told in seconds with one decimal, so 12345 ms become "12.3".
        if (uptime.isEmpty())
            uptime = QString::number((QDateTime::currentMSecsSinceEpoch() - m_startMs) / 1000.0, 'f', 1);
        o.insert(QStringLiteral("uptime"), uptime);
        return o;
    }
    // The levels go out in one reply: "idStart" is repeated but does not cut the array.
    if (port == m_controlPort && m_levels.contains(ops)) {
        QJsonObject o = result(request, true);
        o.insert(QStringLiteral("idStart"), text(request, "idStart", QStringLiteral("0")));
        o.insert(QStringLiteral("arr"), m_levels.value(ops));
        return o;
    }
    if (on(kSettingsPort, "getOemData")) {
        QJsonObject o = result(request, true);
        o.insert(QStringLiteral("name"), text(request, "name"));
        // Any other name also succeeds, with an empty "val".
        o.insert(QStringLiteral("val"), text(request, "name") == QLatin1String("customOemType")
                                            ? m_settings.value(QLatin1String("customOemType")).toString()
                                            : QString());
        return o;
    }
    if (on(kSettingsPort, "getIp")) {
        QJsonObject o = result(request, true);
        for (const char *key : {"fixedIp", "ip", "gw", "dns"})
            o.insert(QLatin1String(key), m_settings.value(QLatin1String(key)));
        return o;
    }
    if (on(m_controlPort, "getCustomStr")) {
        QJsonObject o = result(request, true);
        o.insert(QStringLiteral("str"), m_settings.value(QLatin1String("customStr")));
        return o;
    }
    if (on(m_controlPort, "getAllChNameRx"))
        return namePage(m_rxNames, request);
    if (on(m_controlPort, "getAllChNameTx"))
        return namePage(m_txNames, request);
    if (on(m_controlPort, "getAllPhyChNameRx"))
        return namePage(m_phyRxNames, request);
    if (on(m_controlPort, "getAllPhyChNameTx"))
        return namePage(m_phyTxNames, request);
    if (on(kConfigPort, "getCfg")) {
        QJsonObject o = result(request, true);
        o.insert(QStringLiteral("cfg"), m_settings.value(QLatin1String("cfg")));
        return o;
    }

    // Setters.
    if (on(m_controlPort, "setDevName")) {
        const QString name = text(request, "name");
        const bool ok = validName(name);
        // With m_renameOnAnswer the name is left as it is here and answerLeaving() stores it; the
        // reply below says "succ" either way.
        if (ok && !m_renameOnAnswer && !refused)
            m_settings.insert(QStringLiteral("name"), name.trimmed());
        QJsonObject o = result(request, ok, QStringLiteral("invalid"));
        o.insert(QStringLiteral("name"), name);
        return o;
    }
    if (on(m_controlPort, "setChNameRx"))
        return rename(m_rxNames, request);
    if (on(m_controlPort, "setChNameTx"))
        return rename(m_txNames, request);
    if (on(m_controlPort, "setPhyChNameRx"))
        return rename(m_phyRxNames, request);
    if (on(m_controlPort, "setPhyChNameTx"))
        return rename(m_phyTxNames, request);
    // One row per plain setter: a text from the request is stored under a settings key. A new
    // setter of this kind needs only a row, as long as a non-empty text is all it must check.
    struct Setter
    {
        quint16 port;
        const char *ops;
        const char *key;     // request key
        const char *setting; // state it changes
    };
    // The port is part of the match, so an "ops" accepted on two ports needs two rows. Request key
    // and settings key may differ: "setPtpDomain" brings "val", which is stored as "ptpDomain".
    const Setter setters[] = {
        {kSettingsPort, "setSampleRate", "val", "sampleRate"},
        {kSettingsPort, "setPacketTimeDiv", "val", "packetTimeDiv"},
        {kSettingsPort, "setPtpPriority", "val", "ptpPriority"},
        {kSettingsPort, "setPtpDomain", "val", "ptpDomain"},
        {kSettingsPort, "setPtpDscp", "val", "ptpDscp"},
        {m_controlPort, "setDelayUs", "us", "us"},
        {m_controlPort, "setDscp", "dscp", "dscp"},
        {m_controlPort, "setSampleByteNum", "sampleByteNum", "sampleByteNum"},
        // The archive load sends these three to the stream port.
        {kLockPort, "setDelayUs", "us", "us"},
        {kLockPort, "setDscp", "dscp", "dscp"},
        {kLockPort, "setSampleByteNum", "sampleByteNum", "sampleByteNum"},
        {kConfigPort, "setCfg", "cfg", "cfg"},
    };
    for (const Setter &s : setters) {
        if (!on(s.port, s.ops))
            continue;
        const QString value = text(request, s.key);
        // The frames per packet it announces follow from a packet rate: it takes only a real one.
        const bool ok = !value.isEmpty() && (qstrcmp(s.ops, "setPacketTimeDiv") != 0 || positive(value));
        if (ok && !refused)
            m_settings.insert(QLatin1String(s.setting), value);
        QJsonObject o = result(request, ok, QStringLiteral("invalid"));
        o.insert(QLatin1String(s.key), value);
        return o;
    }
    if (on(kSettingsPort, "setIp")) {
        // Broadcast: only the named device answers.
        if (text(request, "devId") != m_devId)
            return QJsonObject();
        if (!refused)
            m_settings.takeIp(request);
        QJsonObject o = result(request, true);
        o.insert(QStringLiteral("devId"), m_devId);
        return o;
    }
    // Only acknowledged: no state is reset and the uptime keeps counting.
    if (on(kSettingsPort, "reboot"))
        return result(request, true);

    *handled = false;
    return QJsonObject();
}

QString SimQueries::deviceName() const
{
    return m_settings.value(QLatin1String("name")).toString();
}

// Works on the reply's final text, after handle() has applied a configured refusal, so a rename
// turned into "fail" is not taken. The reply carries the name as it was sent, hence the trimming
// here.
void SimQueries::answerLeaving(quint16 port, const QByteArray &text)
{
    if (!m_renameOnAnswer || port != m_controlPort)
        return;
    const QJsonObject o = QJsonDocument::fromJson(text).object();
    if (o.value(QLatin1String("ops")).toString() == QLatin1String("setDevName") &&
        o.value(QLatin1String("result")).toString() == QLatin1String("succ"))
        m_settings.insert(QStringLiteral("name"), o.value(QLatin1String("name")).toString().trimmed());
}

// Touches only these keys and leaves the rest of the record alone; the values held in SimSettings
// are not written here.
void SimQueries::writeTo(QJsonObject *record) const
{
    const auto list = [](const QStringList &names) { return QJsonArray::fromStringList(names); };
    record->insert(QStringLiteral("rxChNames"), list(m_rxNames));
    record->insert(QStringLiteral("txChNames"), list(m_txNames));
    record->insert(QStringLiteral("phyRxChNames"), list(m_phyRxNames));
    record->insert(QStringLiteral("phyTxChNames"), list(m_phyTxNames));
    record->insert(QStringLiteral("password"), m_password);
    record->insert(QStringLiteral("lock"), m_lock);
    record->insert(QStringLiteral("dspLock"), m_dspLock);
}
