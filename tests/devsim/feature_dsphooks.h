#pragma once

// What the DSP service of a simulated device (feature_dsp.cpp) shares with other features of the
// same device: its live configuration and a way to answer more requests on its TCP link.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>

struct SimDspHooks
{
    // Set by the DSP service.
    std::function<QJsonObject()> liveConfig;
    std::function<void(const QJsonObject &)> setLiveConfig;
    // Set by another feature: the finished reply payload of a link request, empty when not taken.
    std::function<QByteArray(const QJsonObject &request)> tcpRequest;
    // The same for the live-control feature (feature_dsplive.cpp), asked first.
    std::function<QByteArray(const QJsonObject &request)> liveTcpRequest;
};

// Per device id.
inline std::map<QString, SimDspHooks> &simDspHooks()
{
    static std::map<QString, SimDspHooks> hooks;
    return hooks;
}
