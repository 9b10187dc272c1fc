#pragma once

#include "core/devicesend.h"
#include "dsp/mixer/core/deferreddraw.h"

#include <QList>
#include <QWidget>

#include <functional>

#include <cstdint>

class CDeviceDspData;
struct GroupReply;
class FormGroup;
class MySnackbar;
class QHBoxLayout;
class QTimer;
class TranslucentLock;
class TransparentLock;
struct Device_t;

// The DSP group page: 16 group strips with name, gain, mute and member list. Online each change
// is a request of its own and the group changes with the device's "succ"; every 5 s the gains
// and mutes of groups 0 to 15 are read back one after the other. Offline edits go straight into
// the configuration. While hidden behind another page it makes and draws no strips, and draws
// once when shown.
class DspGroupForm : public QWidget
{
    Q_OBJECT

public:
    explicit DspGroupForm(QWidget *parent = nullptr);
    ~DspGroupForm() override;

    void initLock();
    void setDevId(QString devId);
    // The device's own address now, looked up as requests leave (0 while it is gone): groups are
    // kept by the device even where its DSP service is elsewhere.
    uint32_t dspAddress() const;
    void setOfflineDev(Device_t *dev);
    void refreshData(CDeviceDspData *data);
    // Redraws the page now when shown, otherwise once it is.
    void refresh();
    void refreshLock();
    // The member lists, now when shown, otherwise with the page once it is.
    void refreshGroupList();
    // Draws what was put off while the page was hidden, if it shows now.
    void drawIfDue();
    void handleMessage(QString msg);

    const QList<FormGroup *> &strips() const { return m_strips; }
    QTimer *refreshTimer() const { return m_refreshTimer; }
    CDeviceDspData *dspData() const { return m_dspData; }
    TranslucentLock *translucentLock() const { return m_translucent; }
    TransparentLock *transparentLock() const { return m_transparent; }

public slots:
    void sendEditDbValue_slot(int groupId, double gain);
    void recvEditName(QString name, QString objName);
    void on_bt0_clicked();
    void on_muteBt_clicked();
    // A change of the page given up by the send path: the strips show the device's values.
    void slot_changeNotSent(QString devId);
    // The device did not answer a change of the page: told, and the page shows its values.
    void slot_changeNotAnswered(QString devId, QString ops);

protected:
    bool event(QEvent *event) override;

private:
    void initStrips();
    bool online() const;
    // The whole page from the configuration, making the strips the first time.
    void draw();
    void fillStrips();
    void fillMemberLists();
    // The page's own reads.
    void sendText(const QString &text);
    // A user's change: not sent, it is told on the page and restore() shows the device's value.
    void sendChange(const QString &text, const std::function<void()> &restore);
    DeviceTarget target() const { return DeviceTarget{m_devId, DeviceBoard::Own}; }
    bool m_unsentLogged = false; // once while the device is gone, not once per poll
    void stopTimer();
    void startTimer();
    void readGroups();
    void showGain(int group, double gainDb, bool evenWithFocus);
    void showMute(int group);
    // The group's gain as the device has it, as the page draws it.
    void showDeviceGain(int group);
    void showReply(const GroupReply &r);
    // Red toast when the device's lock forbids changes (online only).
    // A change refused while offline on a live device's page; told there.
    bool offlineRefuses();
    bool lockRefuses();
    void toast(const QString &text, bool ok);

    QString m_devId;
    CDeviceDspData *m_dspData = nullptr;
    Device_t *m_offlineDev = nullptr;
    QList<FormGroup *> m_strips;
    QHBoxLayout *m_row = nullptr;
    MySnackbar *m_snackbar = nullptr;
    QTimer *m_refreshTimer = nullptr;
    TranslucentLock *m_translucent = nullptr;
    TransparentLock *m_transparent = nullptr;
    DeferredDraw m_draw;
};
