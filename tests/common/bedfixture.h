#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

// Runs devsim in the devices' namespace of the test bed and reads its request log.
// Use it from a test that netbed.sh started in the controller's namespace.
class DevsimRun
{
public:
    DevsimRun();
    ~DevsimRun();

    // True inside the bed (TL_NS_DEV set).
    static bool inBed();
    // The device-side addresses of the bed.
    static QStringList deviceAddresses();

    // Starts devsim with these device records; false (with a message) when it does not get ready.
    bool start(const QJsonArray &devices, QString *error, const QJsonObject &extra = QJsonObject());
    void stop();
    // Removes its folder (records and log): for a program that ends without destructors.
    void removeFiles() { m_dir.remove(); }
    // Gives devsim a command ("move <devId> <address> [<ms>]", "wake <devId> [<address>]",
    // "vanish <devId>", "swap <devId> <devId>", "impersonate <devId> <address>",
    // "unimpersonate <devId> <address>", "hold <devId> <ops> <ops>"; see DevSim::command) and
    // waits until it is carried out; false with devsim's reason when it could not be.
    bool command(const QString &line, QString *error);
    // As command(), but this thread's events wait until settled() holds (polled without them,
    // up to the generous limit): nothing this thread would send leaves meanwhile, so whatever
    // devsim logs in between came from other threads. False when settled() never held.
    bool commandHoldingEvents(const QString &line, const std::function<bool()> &settled, QString *error);

    // Every log entry so far (see devsim's RequestLog for the fields). Each call reads only what
    // devsim wrote since the last one: a test polls the log while it grows by megabytes.
    QList<QJsonObject> log() const;
    // Entries of one direction ("in" or "out"), optionally only those of one device, and of those
    // only the datagrams whose "ops" is ops.
    QList<QJsonObject> entries(const QString &dir, const QString &devId = QString(),
                               const QString &ops = QString()) const;
    // The requests devId received whose "ops" is ops, as parsed texts, in order.
    QList<QJsonObject> requests(const QString &devId, const QString &ops) const;

    // Sends text count times from the device address fromIp to the controller's port, perSecond
    // datagrams a second, processing events meanwhile; false when the sender failed.
    static bool sendFrom(const QString &fromIp, quint16 port, const QByteArray &text, int count = 1,
                         int perSecond = 1000);

    // Another controller on the bed's controller side sends request (a JSON text with "ops") to
    // devId at deviceIp; true once devsim has logged it from there.
    bool otherControllerSends(const QString &devId, const QString &deviceIp, const QJsonObject &request,
                              quint16 port) const;

    // Adds or removes an address (a.b.c.d/N) on the devices' side of the bed; false on failure.
    static bool bedAddress(const QString &cidr, bool add);

    // Waits, processing events, until pred() holds or scaledMs(timeoutMs) passes.
    static bool waitFor(const std::function<bool()> &pred, int timeoutMs);

    // How many times longer the code under test may take in this build: TL_TEST_TIME_SCALE, which
    // the sanitizer build sets (1 when unset). Only upper limits grow; lower ones hold as they are.
    static int timeScale();
    static qint64 scaledMs(qint64 ms) { return ms * timeScale(); }

private:
    bool awaitAnswer(const QString &line, QString *error);
    void readLog() const;
    void forgetLog() const;

    QTemporaryDir m_dir;
    QProcess m_process;
    bool m_running = false;
    // The log as read so far: how far, every entry, and the entries by direction, device and ops.
    mutable qint64 m_logRead = 0;
    mutable QList<QJsonObject> m_log;
    mutable QHash<QString, QList<QJsonObject>> m_logBy;
};

// Saves the whole screen with ImageMagick's import (the screenshot cases run under Xvfb).
bool grabScreen(const QString &file);
