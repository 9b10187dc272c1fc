/*
 * Decides whether a filled-in form may become a multicast transmit stream, and builds and reads
 * back the JSON requests for it. checkOnline and checkOffline share checkCommon and checkGroup,
 * then settle the port and the group address, which comes from the boxes or from the caller's
 * McastGroupGenerator. Both stop at the first failed check and return its code, which message()
 * turns into user text. Fields filled before a failure stay filled, so a caller must look at the
 * code before using them.
 */
#include "mcaststreamrules.h"

#include "app/appglobals.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace {

// Draws before an automatic address gives up: the 252 × 252 space of one prefix, several times.
constexpr int kMaxDraws = 4 * 252 * 252;

QString bilingual(const char *chinese, const char *english)
{
    return g_isChinese ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}

// A box read as the form reads it: empty or not a number gives 0.
qint64 octetValue(const QString &text)
{
    qint64 v = 0;
    // The 0 lets an empty box pass checkGroup for the octets after the first; in a custom address
    // anyEmpty reports it later.
    return McastStreamRules::readNumber(text, &v) ? v : 0;
}

bool anyEmpty(const QStringList &octets)
{
    // value() gives an empty string past the end, so a list of fewer than four boxes counts as
    // having an empty one.
    for (int i = 0; i < 4; ++i) {
        if (octets.value(i).isEmpty())
            return true;
    }
    return false;
}

// The port as the device reads it: " 5004", "+5004" and "05004" all go out as "5004".
QString portText(const QString &typed)
{
    qint64 port = 0;
    return McastStreamRules::readNumber(typed, &port) ? QString::number(port) : typed;
}

// An octet as the device reads it: "010" goes out as "10", not as a text it may read as octal.
QString octetText(const QString &typed)
{
    qint64 v = 0;
    return McastStreamRules::readNumber(typed, &v) ? QString::number(v) : typed;
}

// Formats without checking: the boxes "239", "01", "" and "7" give "239.1..7". Only checkGroup and
// anyEmpty together tell whether the result is an address.
QString customGroup(const QStringList &octets)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(octetText(octets.value(0)), octetText(octets.value(1)), octetText(octets.value(2)),
             octetText(octets.value(3)));
}

} // namespace

McastGroupGenerator::McastGroupGenerator()
    : m_generator(QRandomGenerator::system()->generate())
{}

McastGroupGenerator::McastGroupGenerator(quint32 seed)
    : m_generator(seed)
{}

// Without a used() callback the first draw is taken. The prefix texts go in as given, so callers
// normalise them first. Draws are independent and can repeat, so an empty result does not prove
// that each address of the prefix is taken.
QString McastGroupGenerator::next(const QString &first, const QString &second,
                                  const std::function<bool(const QString &)> &used)
{
    for (int i = 0; i < kMaxDraws; ++i) {
        const quint32 a = m_generator.generate();
        const quint32 b = m_generator.generate();
        // The remainder 0..251 is moved up by 2: a draw of 251 gives 253 and a draw of 252 gives
        // 2, so 0, 1, 254 and 255 do not occur here.
        const QString ip = QStringLiteral("%1.%2.%3.%4").arg(first, second).arg(a % 252 + 2).arg(b % 252 + 2);
        if (!used || !used(ip))
            return ip;
    }
    return QString();
}

namespace McastStreamRules {

// Writes *value only on success, so callers can preset a default. Blanks around the number and a
// sign are accepted; an empty text, "12a" or a number beyond 64 bits fails.
bool readNumber(const QString &text, qint64 *value)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

McastCheck checkCommon(const McastCreateForm &form)
{
    if (form.name.isEmpty())
        return McastCheck::EmptyName;
    if (form.channels.isEmpty())
        return McastCheck::NoChannel;
    if (form.channels.size() > kMaxChannels)
        return McastCheck::TooManyChannels;
    return McastCheck::Ok;
}

McastCheck checkGroup(const QStringList &octets, bool custom)
{
    // An empty or missing first box reads as 0 and fails this range, whereas an empty later box
    // reads as 0 and passes.
    const qint64 first = octetValue(octets.value(0));
    if (first < 224 || first > 239)
        return McastCheck::BadGroup;
    // An automatic address keeps the second box as its second octet.
    const int checked = custom ? 4 : 2;
    for (int i = 1; i < checked; ++i) {
        const qint64 v = octetValue(octets.value(i));
        if (v < 0 || v > 255)
            return McastCheck::BadGroup;
    }
    return McastCheck::Ok;
}

bool isDevicePort(const QString &text)
{
    qint64 port = 0;
    return readNumber(text, &port) && port >= kMinPort && port <= kMaxPort;
}

// The remainder is dropped: 3 × 48 = 144 goes into 1400 nine times, 4 × 48 = 192 seven times. The
// guard keeps zero sizes from dividing by zero.
int offlineChannelLimit(int sampleByteNum, int pFrameNum)
{
    if (sampleByteNum <= 0 || pFrameNum <= 0)
        return 1;
    return int(1400 / (qint64(sampleByteNum) * pFrameNum));
}

// The order of the checks decides which message appears when several fields are wrong: name and
// channels, offset, group, port, and last an exhausted draw or an empty box.
McastCreateResult checkOnline(const McastCreateForm &form, McastGroupGenerator &generator,
                              const std::function<bool(const QString &)> &groupUsed)
{
    McastCreateResult r;
    r.check = checkCommon(form);
    if (r.check != McastCheck::Ok)
        return r;
    qint64 ms = 0;
    // A typed offset that is not a number would silently become 0.
    if (!readNumber(form.offsetMs, &ms) || ms < 0 || ms > 1000000) {
        r.check = McastCheck::BadOffset;
        return r;
    }
    // The range check makes this cast lossless and keeps the product in setMcastTxRequest within
    // 32 bits: at 192000 Hz it is at most 192 × 1000000 = 192000000.
    r.offsetMs = quint32(ms);
    if (form.automatic) {
        r.check = checkGroup(form.octets, false);
        if (r.check != McastCheck::Ok)
            return r;
        // The port box is open on newer firmware in both modes; an empty or out-of-range text
        // is no port, whichever mode chose the address.
        r.port = portText(form.port);
        if (!isDevicePort(form.port)) {
            r.check = McastCheck::BadPort;
            return r;
        }
        // Drawn last, so a form refused for its port does not advance the generator. The second
        // octet goes through octetValue because an empty box has to become "0" here, while
        // octetText would leave it empty.
        r.groupIp = generator.next(octetText(form.octets.value(0)),
                                   QString::number(octetValue(form.octets.value(1))), groupUsed);
        if (r.groupIp.isEmpty())
            r.check = McastCheck::NoFreeAddress;
        return r;
    }
    r.groupIp = customGroup(form.octets);
    r.check = checkGroup(form.octets, true);
    if (r.check != McastCheck::Ok)
        return r;
    r.port = portText(form.port);
    if (!isDevicePort(form.port)) {
        r.check = McastCheck::BadPort;
        return r;
    }
    // Empty boxes passed checkGroup as 0, so without this test a text like "239.1..7" would be
    // returned with Ok.
    if (anyEmpty(form.octets))
        r.check = McastCheck::EmptyOctet;
    return r;
}

McastCreateResult checkOffline(const McastCreateForm &form, McastGroupGenerator &generator,
                               const OfflineMcastContext &context)
{
    McastCreateResult r;
    r.check = checkCommon(form);
    if (r.check != McastCheck::Ok)
        return r;
    const QString name = form.name.trimmed();
    r.port = portText(form.port);
    if (!form.automatic) {
        r.groupIp = customGroup(form.octets);
        r.check = checkGroup(form.octets, true);
        if (r.check != McastCheck::Ok)
            return r;
        if (context.ownNames.contains(name))
            r.check = McastCheck::DuplicateName;
        else if (context.ipUsed && context.ipUsed(r.groupIp))
            r.check = McastCheck::AddressInUse;
        else if (anyEmpty(form.octets))
            r.check = McastCheck::EmptyOctet;
        else if (form.port.isEmpty())
            r.check = McastCheck::EmptyPort;
    } else {
        r.check = checkGroup(form.octets, false);
        if (r.check != McastCheck::Ok)
            return r;
        r.groupIp = generator.next(octetText(form.octets.value(0)),
                                   QString::number(octetValue(form.octets.value(1))), context.ipUsed);
        if (r.groupIp.isEmpty())
            r.check = McastCheck::NoFreeAddress;
        else if (context.ownNames.contains(name))
            r.check = McastCheck::DuplicateName;
        else if (form.channels.size() > offlineChannelLimit(context.sampleByteNum, context.pFrameNum))
            r.check = McastCheck::ChannelLimit;
        else if (context.ownNames.size() >= kMaxOfflineStreams)
            r.check = McastCheck::StreamLimit;
    }
    if (r.check != McastCheck::Ok)
        return r;
    // Stored in 16 bits: a larger number would wrap to another port.
    qint64 port = 0;
    // An empty port in automatic mode is refused here as PortOutOfRange; in custom mode it was
    // already refused as EmptyPort.
    if (!readNumber(form.port, &port) || port < 0 || port > 65535)
        r.check = McastCheck::PortOutOfRange;
    return r;
}

// Numbers are written as decimal strings, which requestedEntry relies on when it reads them back.
// Nothing is validated here, so the values should come from a passed check.
QJsonObject setMcastTxRequest(const QString &devId, const QString &name, const QList<int> &channels,
                              int sampleRate, quint32 offsetMs, int sampleByteNum, quint32 srcIp,
                              const QString &groupIp, const QString &port)
{
    QJsonArray ids;
    for (int ch : channels)
        ids.append(QString::number(ch));
    // Turns milliseconds into samples: 48000 Hz gives 48 per millisecond, so 10 ms go out as 480.
    const quint32 offset = quint32(sampleRate / 1000) * offsetMs;
    const QJsonObject sdp{{QStringLiteral("rtpTsOffset"), QString::number(offset)},
                          {QStringLiteral("sampleByteNum"), QString::number(sampleByteNum)},
                          {QStringLiteral("chNum"), QString::number(channels.size())},
                          {QStringLiteral("srcIp"), dotted(srcIp)},
                          {QStringLiteral("ssrc"), QStringLiteral("0")},
                          {QStringLiteral("dstIp"), groupIp},
                          {QStringLiteral("dstPort"), port}};
    return {{QStringLiteral("ops"), QStringLiteral("setMcastTx")},
            {QStringLiteral("devId"), devId},
            {QStringLiteral("name"), name},
            {QStringLiteral("srcChIdArr"), ids},
            {QStringLiteral("sdp"), sdp}};
}

// Reverses setMcastTxRequest. Missing or malformed fields raise no error: numbers become 0, and an
// address that cannot be parsed leaves the entry's initial value.
StreamTables::McastTxEntry requestedEntry(const QJsonObject &request)
{
    const auto field = [](const QJsonObject &o, const char *key) {
        return o.value(QLatin1String(key)).toString();
    };
    const QJsonObject sdp = request.value(QLatin1String("sdp")).toObject();
    StreamTables::McastTxEntry e;
    e.name = field(request, "name");
    parseDotted(field(sdp, "dstIp"), &e.group);
    parseDotted(field(sdp, "srcIp"), &e.srcIp);
    e.port = quint16(field(sdp, "dstPort").trimmed().toUInt());
    for (const QJsonValue &v : request.value(QLatin1String("srcChIdArr")).toArray())
        e.channels << v.toString().toInt();
    e.sampleByteNum = field(sdp, "sampleByteNum").toInt();
    e.rtpTsOffset = field(sdp, "rtpTsOffset").toUInt();
    return e;
}

QJsonObject clrMcastTxRequest(const QString &devId, const QString &name, quint32 dstIp)
{
    return {{QStringLiteral("ops"), QStringLiteral("clrMcastTx")},
            {QStringLiteral("devId"), devId},
            {QStringLiteral("name"), name},
            {QStringLiteral("dstIp"), QString::number(dstIp)}};
}

QString message(McastCheck check)
{
    switch (check) {
    case McastCheck::Ok:
        return QString();
    case McastCheck::EmptyName:
        return QCoreApplication::translate("stream", "组播流名称不能为空");
    case McastCheck::NoChannel:
        return QCoreApplication::translate("stream", "至少选中一个通道加入组播流");
    case McastCheck::TooManyChannels:
        // The limits are spelled out in these texts, so a change of kMaxChannels, kMinPort or
        // kMaxPort needs the texts changed too.
        return bilingual("单个组播流最多支持8个通道",
                         "A single multicast stream supports up to 8 channels maximum");
    case McastCheck::BadGroup:
        return bilingual("请输入正确的IP, 范围: 224.0.0.0~239.255.255.255",
                         "Wrong IP, range: 224.0.0.0~239.255.255.255");
    case McastCheck::BadPort:
        return bilingual("请输入正确的端口，范围: 1024~65534", "Wrong Port, range: 1024~65534");
    case McastCheck::PortOutOfRange:
        return bilingual("请输入正确的端口，范围: 0~65535", "Wrong Port, range: 0~65535");
    case McastCheck::EmptyOctet:
        return QCoreApplication::translate("stream", "请输入正确的ip");
    case McastCheck::EmptyPort:
        return QCoreApplication::translate("stream", "请输入端口号");
    case McastCheck::BadOffset:
        return bilingual("RtpTsOffset 必须是整数毫秒", "RtpTsOffset must be a whole number of milliseconds");
    case McastCheck::DuplicateName:
        return QCoreApplication::translate("stream", "名字不能重复");
    case McastCheck::AddressInUse:
        return bilingual("组播地址与网络中存在的冲突",
                         "The multicast address conflict with the existing network");
    case McastCheck::ChannelLimit:
        return QCoreApplication::translate("stream", "达到流上限");
    case McastCheck::StreamLimit:
        return QCoreApplication::translate("stream", "达到组播上限");
    case McastCheck::NoFreeAddress:
        return bilingual("没有空闲的组播地址", "No free multicast address");
    }
    return QString();
}

QString dotted(quint32 ip)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ip >> 24)
        .arg((ip >> 16) & 0xff)
        .arg((ip >> 8) & 0xff)
        .arg(ip & 0xff);
}

bool parseDotted(const QString &text, quint32 *ip)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    // Collected in a local so that *ip stays untouched when a later part turns out bad.
    quint32 v = 0;
    for (const QString &p : parts) {
        bool ok = false;
        const uint n = p.toUInt(&ok, 10);
        if (!ok || n > 255)
            return false;
        v = (v << 8) | n;
    }
    *ip = v;
    return true;
}

} // namespace McastStreamRules
