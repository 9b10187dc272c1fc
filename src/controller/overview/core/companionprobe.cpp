/*
 * Builds the discovery question and checks the replies to it. A reply passes through size, marker,
 * host name and address tests in turn, and the first one that fails returns an answer with an
 * empty devId.
 */
#include "companionprobe.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Dotted text read part by part as leading decimal digits (0 when none).
uint32_t dottedValue(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    uint32_t value = 0;
    for (int i = 0; i < parts.size() && i < 4; ++i) {
        uint32_t part = 0;
        for (const QChar c : parts.at(i)) {
            if (!c.isDigit())
                break;
            part = part * 10 + uint32_t(c.digitValue());
            // Testing after each digit stops a long run of digits before it can overflow.
            if (part > 255)
                return 0;
        }
        value = value * 256 + part;
    }
    // The 0 for a wrong number of parts can't match a sender, since parseAnswer has already
    // refused senderIp 0.
    return parts.size() == 4 ? value : 0;
}

} // namespace

namespace CompanionProbe {

QByteArray question()
{
    return QByteArrayLiteral("AreYouTambrelLink?");
}

bool hasCompanion(const QString &announcedModel)
{
    return announcedModel.contains(QLatin1String("kvr0808p")) ||
           announcedModel.contains(QLatin1String("kvr1616p"));
}

Answer parseAnswer(const QByteArray &datagram, uint32_t senderIp)
{
    Answer none;
    if (datagram.size() >= 1500 || senderIp == 0)
        return none;
    // Text ends at the first NUL byte, if there is one.
    const int nul = datagram.indexOf('\0');
    const QString text = QString::fromUtf8(nul >= 0 ? datagram.left(nul) : datagram);
    if (!text.contains(QLatin1String("ip=")) || !text.contains(QLatin1String("iAmTambrelLink!")))
        return none;

    static const QRegularExpression hostRe(QStringLiteral("hostname=([^\n]+)"));
    QString host = hostRe.match(text).captured(1).trimmed();
    if (!host.contains(QLatin1String("ekvr1616p-")) && !host.contains(QLatin1String("ekvr0808p-")))
        return none;

    static const QRegularExpression ipRe(QStringLiteral("ip=([^\n]+)"));
    bool namesSender = false;
    auto it = ipRe.globalMatch(text);
    while (it.hasNext()) {
        const QString value = it.next().captured(1).section(QLatin1Char('/'), 0, 0).trimmed();
        if (dottedValue(value) == senderIp)
            namesSender = true;
    }
    if (!namesSender)
        return none;

    // Removing the leading "e" turns the unit's host name into its device's id.
    host.replace(QLatin1String("ekvr0808p-"), QLatin1String("kvr0808p-"));
    host.replace(QLatin1String("ekvr1616p-"), QLatin1String("kvr1616p-"));
    return Answer{host, senderIp};
}

} // namespace CompanionProbe
