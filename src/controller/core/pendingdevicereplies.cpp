#include "pendingdevicereplies.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

bool isRouteRequest(const QString &ops)
{
    return ops == QLatin1String("setUcastRx") || ops == QLatin1String("setMcastRx");
}

// What a kind is about and which field carries the value the device takes.
struct Kind
{
    const char *ops;
    const char *about; // request and reply field naming what is changed, or null
    const char *value; // field of the value taken, or null
};

const Kind kKinds[] = {
    {"setDevName", nullptr, "name"},
    // The password dialog's requests carry "isByself"; the program's probe does not.
    {"setPassword", "isByself", "new"},
    {"setSampleByteNum", nullptr, "sampleByteNum"},
    {"setChNameRx", "id", "name"},
    {"setChNameTx", "id", "name"},
    {"setPhyChNameRx", "id", "name"},
    {"setPhyChNameTx", "id", "name"},
    {"clrMcastTx", "dstIp", nullptr},
    // The lock words read at start-up (and by the DSP window), the DSP word by its tag.
    {"getLock", nullptr, nullptr},
    // A restart's "succ" closes the device's window and hides the device: ours only.
    {"reboot", nullptr, nullptr},
    // Each page of channel names asks for the next: only the answer to the page we asked for
    // goes on, so a repeated or unasked page neither renames nor starts a second chain.
    {"getAllChNameRx", "idStart", nullptr},
    {"getAllChNameTx", "idStart", nullptr},
    {"getAllPhyChNameRx", "idStart", nullptr},
    {"getAllPhyChNameTx", "idStart", nullptr},
};

const Kind *kindOf(const QString &ops)
{
    for (const Kind &k : kKinds) {
        if (ops == QLatin1String(k.ops))
            return &k;
    }
    return nullptr;
}

std::optional<QString> textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d >= -1e15 && d <= 1e15 && d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return std::nullopt;
}

QString aboutOf(const Kind &k, const QJsonObject &o)
{
    if (!k.about)
        return QString();
    if (qstrcmp(k.about, "isByself") == 0)
        return o.contains(QLatin1String("isByself")) ? QStringLiteral("self") : QString();
    const QString text = textOf(o.value(QLatin1String(k.about))).value_or(QString()).trimmed();
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? QString::number(n) : text;
}

// The DSP window's renames are of their own kind: a DSP answer never ends a page's wait. The two
// DSP tags are one (a device may answer a "dspUiTag" request with the matrix's tag).
QString tagOf(const QJsonObject &o)
{
    const QString tag = o.value(QLatin1String("uiTag")).toString();
    return tag == QLatin1String("superMatrixUiTag") ? QStringLiteral("dspUiTag") : tag;
}

// Within the device's account.
QString key(const QString &ops, const QString &tag, const QString &about)
{
    return ops + QLatin1Char('|') + tag + QLatin1Char('|') + about;
}

const QString kAnyAbout = QStringLiteral("*");

// The reading a change makes stale: a lock word set ends the wait for the lock word read (of the
// same tag), a password set by the user the wait for the program's password probe.
QString staleReadingOf(const QString &ops, const QJsonObject &request)
{
    if (ops == QLatin1String("setLock"))
        return QStringLiteral("getLock");
    if (ops == QLatin1String("setPassword") && request.contains(QLatin1String("isByself")))
        return QStringLiteral("setPassword");
    return QString();
}

} // namespace

void PendingDeviceReplies::expect(uint32_t ip, const QString &ops)
{
    if (ip == 0 || ops.isEmpty())
        return;
    DeviceRequestNote note;
    note.kind = key(ops, QString(), kAnyAbout);
    DeviceAsks::noteRequest(ip, note);
}

bool PendingDeviceReplies::mayNote(const QString &ops)
{
    return kindOf(ops) || isRouteRequest(ops) || ops == QLatin1String("setLock");
}

DeviceRequestNote PendingDeviceReplies::noteOf(const QJsonObject &request)
{
    DeviceRequestNote note;
    const QString ops = request.value(QLatin1String("ops")).toString();
    if (isRouteRequest(ops)) {
        note.routeOps = ops;
        return note;
    }
    const Kind *k = kindOf(ops);
    const QString stale = staleReadingOf(ops, request);
    if (!k && stale.isEmpty())
        return note;
    const QString tag = tagOf(request);
    // Other tags are matched by the pages themselves.
    if (!tag.isEmpty() && tag != QLatin1String("dspUiTag"))
        return note;
    if (!stale.isEmpty())
        note.staleKind = key(stale, tag, QString());
    if (!k)
        return note;
    note.kind = key(ops, tag, aboutOf(*k, request));
    if (k->value)
        note.value = textOf(request.value(QLatin1String(k->value)));
    return note;
}

DeviceRequestNote PendingDeviceReplies::noteOf(const QByteArray &datagram)
{
    // What is waited for is read from the parsed request.
    const int nul = datagram.indexOf('\0');
    const QByteArray text = nul < 0 ? datagram : datagram.left(nul);
    if (!text.trimmed().startsWith('{'))
        return DeviceRequestNote();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return DeviceRequestNote();
    return noteOf(doc.object());
}

void PendingDeviceReplies::noteRequest(uint32_t ip, const QJsonObject &request)
{
    DeviceAsks::noteRequest(ip, noteOf(request));
}

void PendingDeviceReplies::noteSent(const QByteArray &datagram, uint32_t ip)
{
    if (ip != 0)
        DeviceAsks::noteRequest(ip, noteOf(datagram));
}

std::optional<QString> PendingDeviceReplies::take(uint32_t ip, const QJsonObject &reply,
                                                  NewestRequests::Placed *placed)
{
    if (placed)
        *placed = NewestRequests::Placed();
    const QString ops = reply.value(QLatin1String("ops")).toString();
    const Kind *k = kindOf(ops);
    if (!k)
        return std::nullopt;
    const QString tag = tagOf(reply);
    const std::optional<QString> value =
        k->value ? textOf(reply.value(QLatin1String(k->value))) : std::optional<QString>();
    // A request expected without what it was about is answered by any.
    return DeviceAsks::take(ip, key(ops, tag, aboutOf(*k, reply)), value, key(ops, tag, kAnyAbout), placed);
}

bool PendingDeviceReplies::channelNameReadWanted(uint32_t ip, const QJsonObject &reply)
{
    const QString ops = reply.value(QLatin1String("ops")).toString();
    const Kind *k = kindOf(ops);
    if (!k || NamePageAccount::listOfRename(ops) < 0)
        return false;
    return DeviceAsks::readWanted(ip, key(ops, tagOf(reply), aboutOf(*k, reply)));
}

bool PendingDeviceReplies::nameReadWanted(uint32_t ip)
{
    return DeviceAsks::readWanted(ip, key(QStringLiteral("setDevName"), QString(), QString()));
}

void PendingDeviceReplies::readNameAfterRefusal(uint32_t ip)
{
    DeviceAsks::readAfterAnswer(ip, key(QStringLiteral("setDevName"), QString(), QString()));
}

std::optional<QString> PendingDeviceReplies::takeNameReading(uint32_t ip, const QJsonObject &answer)
{
    const QJsonValue name = answer.value(QLatin1String("name"));
    if (answer.value(QLatin1String("ops")).toString() != QLatin1String("iAmTambrel") || !name.isString())
        return std::nullopt;
    QString value = name.toString();
    value.remove(QLatin1Char('\n'));
    return DeviceAsks::takeReading(ip, key(QStringLiteral("setDevName"), QString(), QString()), value.trimmed());
}

bool PendingDeviceReplies::isWaitedFor(const QString &ops)
{
    return kindOf(ops) != nullptr;
}

const char *PendingDeviceReplies::valueField(const QString &ops)
{
    const Kind *k = kindOf(ops);
    return k ? k->value : nullptr;
}

bool PendingDeviceReplies::takeRouteAnswer(uint32_t ip, const QString &ops)
{
    return DeviceAsks::takeRoute(ip, ops);
}

void PendingDeviceReplies::forgetDevice(uint32_t ip)
{
    DeviceAsks::forgetAddress(ip);
}

void PendingDeviceReplies::clear()
{
    DeviceAsks::clear(DeviceAsks::Waits);
}
