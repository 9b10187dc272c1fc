#pragma once

#include <QString>

// The manual IP form's checks and the mask helpers.
class IpSettingsRules
{
public:
    // Leading one bits of a dotted mask (0..32); -1 when it is not four numbers of 0..255 or
    // its one bits are not contiguous.
    static int maskPrefixLength(const QString &mask);
    // Whether the mask suits the address's class (1..126 at most /8, 128..191 /9 to /16,
    // 192..223 above /16). Only decides whether the user is asked to confirm.
    static bool ipMaskConsistent(const QString &ip, const QString &mask);
    // The dotted mask of "a.b.c.d/N"; empty without "/". N below 0 gives 0.0.0.0, above 32
    // 255.255.255.255.
    static QString maskFromPrefix(const QString &ipWithPrefix);

    enum Field { NoField, IpField, Ip2Field, Ip3Field, MaskField, DnsField, GatewayField };
    enum Problem {
        NoProblem,
        IpEmpty,
        MaskEmpty,
        DnsEmpty,
        DnsFirstPartOutOfRange, // DNS first number outside 1..223
        GatewayEmpty,
        IpInvalid, // not four parts, or a part above 255
        Ip2Invalid,
        Ip3Invalid,
        MaskInvalid, // also a mask that is not contiguous
        DnsInvalid,
        GatewayInvalid,
    };

    struct Form
    {
        QString ip;
        QString ip2;
        QString ip3;
        QString mask;
        QString dns;
        QString gateway;
        bool ip2Shown = false;
        bool ip3Shown = false;
    };

    struct Verdict
    {
        Problem problem = NoProblem;
        Field field = NoField;   // where the focus goes
        int prefix = -1;         // set when problem is NoProblem
        bool askConfirm = false; // address and mask may not match
        QString ipWithPrefix;    // "a.b.c.d/N"
    };

    // The checks in their order: empty fields (IP, mask, DNS, the DNS first number, gateway),
    // then position by position the part counts and values (IP, IP2, IP3, mask, DNS, gateway),
    // then the mask's form.
    static Verdict validate(const Form &form);
};
