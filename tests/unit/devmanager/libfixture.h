#pragma once

// Shared helpers of the device-manager library tests: recording fakes for the library's two
// ways out, announcement texts, and a way back to an empty table between test functions.

#include "core/deviceaccount.h"
#include "ipaddr.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

struct SentDatagram
{
    QByteArray text;
    uint32_t ip;
    uint16_t port;
};

// Installs recording hooks for its lifetime.
class LibRecorder
{
public:
    LibRecorder()
    {
        setSendUdpHook([this](const char *data, int length, uint32_t ip, uint16_t port) {
            sent.append({QByteArray(data, length), ip, port});
            return length;
        });
        setNotifyHook([this](QJsonObject event) {
            // Whether the library held its mutex while it raised the event.
            const bool free = g_libMutex.tryLock();
            if (free)
                g_libMutex.unlock();
            event.insert(QStringLiteral("_mutexHeld"), !free);
            events.append(event);
        });
    }
    ~LibRecorder()
    {
        setSendUdpHook({});
        setNotifyHook({});
    }

    // "ops:devId" (or "ops:name" for streams) of every event, in order.
    QStringList eventTags() const
    {
        QStringList tags;
        for (const QJsonObject &e : events) {
            const QString ops = e.value(QLatin1String("ops")).toString();
            const QString who = e.contains(QLatin1String("devId"))
                                    ? e.value(QLatin1String("devId")).toString()
                                    : e.value(QLatin1String("name")).toString();
            tags.append(ops + QLatin1Char(':') + who);
        }
        return tags;
    }
    QStringList sentTexts() const
    {
        QStringList texts;
        for (const SentDatagram &d : sent)
            texts.append(QString::fromUtf8(d.text));
        return texts;
    }
    void clear()
    {
        events.clear();
        sent.clear();
    }

    QList<QJsonObject> events;
    QList<SentDatagram> sent;
};

inline uint32_t ip(const char *text)
{
    return ipStringToU32(text);
}

inline QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// An announcement with every key of a real device; extra replaces or adds keys.
inline QJsonObject announcementObject(const QString &devId, const QString &address,
                                      const QJsonObject &extra = QJsonObject())
{
    QJsonObject o{{"ops", "iAmTambrel"},
                  {"devId", devId},
                  {"name", devId + QStringLiteral(" name")},
                  {"ip", address},
                  {"port", "9991"},
                  {"chNumRx", "0"},
                  {"chNumTx", "0"},
                  {"ucastNumRx", "0"},
                  {"ucastNumTx", "0"},
                  {"mcastNumRx", "0"},
                  {"mcastNumTx", "0"},
                  {"sampleRate", "48000"},
                  {"sampleByteNum", "3"},
                  {"pFrameNum", "48"},
                  {"dscp", "46"},
                  {"delayUs", "1000"},
                  {"myClkId", "00-1D-C1-FF-FE-12-34-56"},
                  {"gmClkId", "00-1D-C1-FF-FE-00-00-01"},
                  {"model", "kvr208"},
                  {"phyChNumRx", "2"},
                  {"phyChNumTx", "8"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

inline int announce(const QByteArray &text, uint32_t sender)
{
    return userCallLib_handleUdp_mcast(text.constData(), int(text.size()), sender, 9996);
}

inline int announce(const QString &devId, const QString &address, const QJsonObject &extra = QJsonObject())
{
    return announce(compact(announcementObject(devId, address, extra)), ipStringToU32(qPrintable(address)));
}

inline int reply(const QJsonObject &o, uint32_t sender)
{
    const QByteArray text = compact(o);
    return userCallLib_handleUdp_gui(text.constData(), int(text.size()), sender);
}

// As if the device had not announced itself from its address for longer than silence lasts.
inline void silence(const char *devId)
{
    if (s_lib_dev *d = userCallLib_getDevById(devId))
        d->heardMs -= LIB_SILENT_MS + 1;
    DeviceAccounts::backdate(QString::fromUtf8(devId), LIB_SILENT_MS + 1);
}

// Drops every device and stream: the next tick ages them all out.
inline void emptyLibrary()
{
    userCallLib_expireAll();
    userCallLib_tick(20);
}

// Collects the library's warnings (category tl.devmanager) while it lives.
class WarningCatcher
{
public:
    WarningCatcher()
    {
        s_lines.clear();
        s_previous = qInstallMessageHandler(&WarningCatcher::handler);
    }
    ~WarningCatcher() { qInstallMessageHandler(s_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && context.category && qstrcmp(context.category, "tl.devmanager") == 0)
            s_lines.append(message);
        else if (s_previous)
            s_previous(type, context, message);
    }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};
