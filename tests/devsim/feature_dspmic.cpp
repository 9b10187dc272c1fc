// The microphone processor behind the serial bridge (UDP 7999, plain text) of a device whose
// record has "mic". Reads ("IEr1", "IGr2", ...) are answered with the four characters of the read
// and the value; sets ("IGs2-3") change the value and are answered "ok " and the command; "SSs1"
// (store) is answered "SSs1 ok". A device without "mic" has no processor: its bridge leaves reads
// unanswered (so the controller's read chain stops at once) and echoes everything else as before.
//
// Record keys:
//   "mic" (object): the processor's values by read code, numbers or texts, for example
//       {"IEr1": 2, "IGr2": -3}; a read missing there answers 0.
//   "micSilent" (array of texts): commands (their first four characters, e.g. "SSs1" or "IFr1")
//       left unanswered.

#include "simfeature.h"

#include <QJsonArray>
#include <QMap>

namespace {

constexpr quint16 kUartPort = 7999;

} // namespace

class DspMicFeature : public SimFeature
{
public:
    explicit DspMicFeature(const SimDeviceInfo &info)
        : SimFeature(info)
        , m_present(info.record.contains(QLatin1String("mic")))
    {
        const QJsonObject mic = info.record.value(QLatin1String("mic")).toObject();
        for (auto it = mic.begin(); it != mic.end(); ++it)
            m_values.insert(it.key(),
                            it.value().isString() ? it.value().toString().toInt() : it.value().toInt());
        for (const QJsonValue &v : info.record.value(QLatin1String("micSilent")).toArray())
            m_silent << v.toString();
    }

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(request)
        if (port != kUartPort)
            return false;
        const QString command = QString::fromLatin1(data).trimmed();
        const QString head = command.left(4);
        if (!m_present)
            return isRead(head);
        if (m_silent.contains(head) || command.size() < 4)
            return true;
        if (head == QLatin1String("SSs1")) {
            reply(kUartPort, "SSs1 ok\r\n");
        } else if (isRead(head)) {
            reply(kUartPort, (head + QString::number(m_values.value(head))).toLatin1() + "\r\n");
        } else if (head.at(2) == QLatin1Char('s')) {
            // The set of code/channel changes what the matching read answers.
            QString read = head;
            read[2] = QLatin1Char('r');
            m_values.insert(read, command.mid(4).toInt());
            reply(kUartPort, "ok " + command.toLatin1() + "\r\n");
        } else {
            reply(kUartPort, "ok " + command.toLatin1() + "\r\n");
        }
        return true;
    }

private:
    static bool isRead(const QString &head)
    {
        return head.size() == 4 && head.at(2) == QLatin1Char('r') && head.at(3).isDigit();
    }

    bool m_present;
    QMap<QString, int> m_values;
    QStringList m_silent;
};

SIM_REGISTER_FEATURE(DspMicFeature);
