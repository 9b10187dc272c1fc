// The JSON name probe: {"ops":"whoIsTambrel","devId":""} broadcast to port 9996 is answered with
// {"ops":"iAmTambrel","devId":...,"name":...,"model":...}.
//
// Record keys: "name" (default: the devId; the name the device holds now after renames),
// "model" (default: "boardModel"), and "nameProbe": false for a device that does not answer the
// probe.

#include "simdevice.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr quint16 kNameProbePort = 9996;

} // namespace

void SimDevice::handleNameProbe(const QByteArray &text, const QHostAddress &from, quint16 fromPort)
{
    const QJsonObject request = QJsonDocument::fromJson(text).object();
    if (request.value(QLatin1String("ops")).toString() != QLatin1String("whoIsTambrel"))
        return;
    const QString wanted = request.value(QLatin1String("devId")).toString();
    if (!wanted.isEmpty() && wanted != m_devId)
        return;
    if (!m_record.value(QLatin1String("nameProbe")).toBool(true))
        return;
    QJsonObject answer;
    answer.insert(QStringLiteral("ops"), QStringLiteral("iAmTambrel"));
    answer.insert(QStringLiteral("devId"), m_devId);
    answer.insert(QStringLiteral("name"), m_queries.deviceName());
    answer.insert(QStringLiteral("model"),
                  m_record.value(QLatin1String("model"))
                      .toString(m_record.value(QLatin1String("boardModel")).toString()));
    reply(kNameProbePort, from, fromPort, QJsonDocument(answer).toJson(QJsonDocument::Compact));
}
