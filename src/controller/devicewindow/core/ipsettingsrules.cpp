/*
 * Turns the manually entered IP form into a verdict. validate stops at the first problem, so the
 * user gets one message and one field to focus. Once the form passes, maskPrefixLength turns the
 * mask into N for "a.b.c.d/N", and ipMaskConsistent only decides whether to ask for confirmation.
 * maskFromPrefix goes the other way, from "/N" text back to a dotted mask. Nothing is kept between
 * calls.
 */
#include "ipsettingsrules.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>

namespace {

Q_LOGGING_CATEGORY(lcIp, "tl.devwin.ip")

// A part that is not a number reads as 0.
int partValue(const QString &text, int index)
{
    return text.split(QLatin1Char('.')).value(index).toInt();
}

} // namespace

int IpSettingsRules::maskPrefixLength(const QString &mask)
{
    int prefix = -1;
    const QStringList parts = mask.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() == 4) {
        static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
        quint32 value = 0;
        bool valid = true;
        for (const QString &part : parts) {
            bool ok = false;
            const int n = part.toInt(&ok);
            // toInt alone would take a sign, so "-1" would get past the upper limit; the digit
            // pattern stops it before the unsigned cast. ok catches digits too long for an int.
            if (!digits.match(part).hasMatch() || !ok || n > 255) {
                valid = false;
                break;
            }
            value = (value << 8) | quint32(n);
        }
        if (valid) {
            prefix = 0;
            while (prefix < 32 && (value & (0x80000000u >> prefix)))
                ++prefix;
            // Shifting a 32-bit value by 32 is undefined in C++, so a full mask is handled apart.
            const quint32 rest = prefix == 32 ? 0 : (value << prefix);
            if (rest != 0)
                prefix = -1;
        }
    }
    qCDebug(lcIp).noquote() << "mask: " << mask << ", len:" << prefix;
    return prefix;
}

bool IpSettingsRules::ipMaskConsistent(const QString &ip, const QString &mask)
{
    if (!ip.contains(QLatin1Char('.')) || ip.split(QLatin1Char('.')).size() < 4)
        return false;
    const int prefix = maskPrefixLength(mask);
    const int first = partValue(ip, 0);
    if (first >= 1 && first <= 126)
        return prefix <= 8;
    if (first >= 128 && first <= 191)
        return prefix >= 9 && prefix <= 16;
    if (first >= 192 && first <= 223)
        return prefix > 16;
    // First numbers 0, 127 and from 224 up have no class here, so validate asks for confirmation
    // whatever the mask.
    return false;
}

QString IpSettingsRules::maskFromPrefix(const QString &ipWithPrefix)
{
    const int slash = ipWithPrefix.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    int bits = ipWithPrefix.mid(slash + 1).trimmed().toInt();
    QStringList octets;
    for (int i = 0; i < 4; ++i) {
        int octet = 0;
        // Fills each octet from its high bit while bits remain: /20 gives 255, 255, then
        // 128+64+32+16 = 240, then 0.
        for (int b = 7; b >= 0; --b) {
            if (bits > 0) {
                octet |= 1 << b;
                --bits;
            }
        }
        octets << QString::number(octet);
    }
    return octets.join(QLatin1Char('.'));
}

IpSettingsRules::Verdict IpSettingsRules::validate(const Form &form)
{
    Verdict v;
    const auto refuse = [&v](Problem problem, Field field) {
        v.problem = problem;
        v.field = field;
        return v;
    };
    if (form.ip.isEmpty())
        return refuse(IpEmpty, IpField);
    if (form.mask.isEmpty())
        return refuse(MaskEmpty, MaskField);
    if (form.dns.isEmpty())
        return refuse(DnsEmpty, DnsField);
    // Text that is not a number reads as 0 and is refused here too. This comes before the gateway
    // check, so a bad DNS start is reported ahead of an empty gateway.
    const int dnsFirst = form.dns.section(QLatin1Char('.'), 0, 0).toInt();
    if (dnsFirst < 1 || dnsFirst > 223)
        return refuse(DnsFirstPartOutOfRange, DnsField);
    if (form.gateway.isEmpty())
        return refuse(GatewayEmpty, GatewayField);

    struct Checked
    {
        const QString *text;
        Problem problem;
        Field field;
    };
    // The order of this list decides which field is reported when several fail at the same
    // position. Hidden units stay out, so text left in them cannot refuse the form.
    QVector<Checked> fields{{&form.ip, IpInvalid, IpField}};
    if (form.ip2Shown)
        fields.append({&form.ip2, Ip2Invalid, Ip2Field});
    if (form.ip3Shown)
        fields.append({&form.ip3, Ip3Invalid, Ip3Field});
    fields.append({&form.mask, MaskInvalid, MaskField});
    fields.append({&form.dns, DnsInvalid, DnsField});
    fields.append({&form.gateway, GatewayInvalid, GatewayField});

    for (int i = 0; i < 4; ++i) {
        for (const Checked &c : fields) {
            if (c.text->split(QLatin1Char('.')).size() != 4)
                return refuse(c.problem, c.field);
        }
        for (const Checked &c : fields) {
            if (partValue(*c.text, i) > 255)
                return refuse(c.problem, c.field);
        }
    }

    const int prefix = maskPrefixLength(form.mask.trimmed());
    if (prefix < 0)
        return refuse(MaskInvalid, MaskField);
    v.prefix = prefix;
    v.askConfirm = !ipMaskConsistent(form.ip, form.mask);
    v.ipWithPrefix = form.ip + QLatin1Char('/') + QString::number(prefix);
    return v;
}
