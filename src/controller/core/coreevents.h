#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <cstdint>

// The signals that the receive thread, the reply dispatcher and the device-manager library's
// callback raise for the windows. The main window re-emits each as its own signal of the same
// name (connected directly), and connects those to its slots queued, so that every slot runs
// in the GUI thread whichever thread emitted.
class CoreEvents : public QObject
{
    Q_OBJECT

public:
    explicit CoreEvents(QObject *parent = nullptr);

signals:
    void signal_send_addDev(QString devId);
    void signal_send_updateDev(QString devId);
    void signal_send_delDev(QString devId);
    void signal_send_addMcast(QString ipAddr);
    void signal_send_delMcast(uint32_t dstIp);
    void signal_update_chName(int rxTx);
    void signal_refresh_route();
    void signal_recv_message(QString msg);
    void signal_showTips(QString tips);
    // A short word on the main window's toast bar (success: its colour), no box to close.
    void signal_showToast(QString text, bool success);
    // A change the user made could not be sent to ip (host order); each device once until heard.
    void signal_changeNotSent(uint32_t ip);
    // A change the user made on page for devId was not sent: gone, its device moved (moved), went
    // or is in question while the change waited (else the network was too busy). ops: the answer
    // it asked for. Told (tell) for each device once until heard; the page is called every time,
    // so that its control shows the device's value again.
    void signal_deviceChangeNotSent(QString devId, QPointer<QObject> page, bool gone, bool moved,
                                    QString ops = QString(), bool tell = true);
    // A receiving device refused a route change of ours for its receive channel dstChId.
    void signal_routeRefused(QString devId, int dstChId);
    void sendBackDataSignal(QString msg);
    void signal_refreshUi();
    void signal_refreshDevInfoUi();
    void signal_refreshDevAndChName(QString msg);
    void signal_blinkingDev(QString devId);
    void signal_unBlinkingDev(QString devId);
    // The text of a SAP announcement for the debug log view (only while it is shown).
    void signal_sapText(QString text);
};

Q_DECLARE_METATYPE(QPointer<QObject>)

// The one instance, created on first use.
CoreEvents *coreEvents();

// The library's event callback: turns one device or stream event into a signal.
void deliverLibraryEvent(const QJsonObject &event);
