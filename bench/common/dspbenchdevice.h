#pragma once

#include "core/deviceregistry.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

// A channels x channels device for the DSP window's benchmarks, put into the registry. Its model is
// reached at a second address the registry does not know: the window opens no link and the
// benchmark hands it the answers.
inline s_dev_detail addDspBenchDevice(const char *devId, int channels)
{
    s_dev_detail rec;
    rec.devId = QString::fromLatin1(devId);
    rec.ip = QHostAddress(QStringLiteral("192.0.2.10")).toIPv4Address();
    rec.model = QStringLiteral("kvr208");
    rec.devModel = QStringLiteral("kvr0808p");
    rec.version = QStringLiteral("3.1.10");
    rec.sampleRate = 48000;
    for (int i = 0; i < channels / 2; ++i) {
        rec.phyRxChNameList << QStringLiteral("mic%1").arg(i + 1);
        rec.phyTxChNameList << QStringLiteral("line%1").arg(i + 1);
        rec.rxChNameList << QStringLiteral("net-in%1").arg(i + 1);
        rec.txChNameList << QStringLiteral("net-out%1").arg(i + 1);
    }
    g_deviceRegistry->insertDevDetail(rec);
    return rec;
}

// The DSP service's "getVersion" answer for that device.
inline QString dspBenchVersionAnswer(const s_dev_detail &rec, int channels)
{
    const QJsonObject version{{"chNumIn", QString::number(channels)},
                              {"chNumOut", QString::number(channels)},
                              {"devId", rec.devId},
                              {"dspVer", "1.0"},
                              {"funcList", "fir,automix,rtc"},
                              {"model", "kvr208"},
                              {"ops", "getVersion"},
                              {"result", "succ"},
                              {"uiTag", "dspUiTag"},
                              {"version", rec.version}};
    return QString::fromUtf8(QJsonDocument(version).toJson(QJsonDocument::Compact));
}
