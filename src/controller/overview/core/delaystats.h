#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>

// The delay statistics of one receive stream as a device reports them, and the page's
// logarithmic histogram of its seven buckets.
struct DelayStats
{
    // Decimal texts in the order total, in125, in250, in500, in1ms, in2ms, in4ms, out4ms, avgUs,
    // maxUs, notContinue, exceedDelay; a missing or non-number value reads "0".
    std::array<QString, 12> texts;

    static DelayStats fromReply(const QJsonObject &reply);
    // The "> 4ms" field: the three late counts joined by "/" in maintenance mode 1, else their sum.
    QString lateText(int workMode) const;
    // The seven bar values: six buckets and the sum of the three late counts.
    std::array<qint64, 7> bars() const;
};

class DelayHistogram
{
public:
    DelayHistogram() = default;

    // A full bar stands for base^6. A new page starts at 4.
    int scaleBase() const { return m_base; }
    void resetScale() { m_base = 2; }
    // Doubles the base until no value reaches base^6; true when it changed.
    bool grow(const std::array<qint64, 7> &values);
    // 0 .. 99 for a value, on the current scale.
    int percent(qint64 value) const;
    // Axis label k (0 .. 6): base^k.
    QString label(int k) const;

private:
    int m_base = 4;
};

// The page's text for one active receive stream, such as "ucast:3 192.168.1.20->192.168.1.31".
QString delayStreamEntry(bool ucast, int slot, quint32 srcIp, quint32 dstIp);
// The slot number of an entry and its kind; an empty text for the no-stream entry.
QString delayStreamSdpId(const QString &entry, bool *ucast);
