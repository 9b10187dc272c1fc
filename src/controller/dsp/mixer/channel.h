#pragma once

#include <QWidget>

#include <cstdint>

class CDeviceDspData;
class DspGroupForm;
class DspInChannelForm;
class DspOutChannelForm;
class QPushButton;
class QStackedWidget;
class QWidget;
struct Device_t;

// Page 1 of the DSP window: a title bar with three page buttons over the input, output and group
// fader pages. It sends nothing and holds no channel data; it hands the window's calls to the
// pages in a fixed order and passes their meter-window and signal-lamp signals on. Each page
// draws itself only once shown (see DeferredDraw).
class Channel : public QWidget
{
    Q_OBJECT

public:
    explicit Channel(QWidget *parent = nullptr);

    void initLocks();
    void setDevId(QString devId);
    void setOfflineDev(Device_t *dev);
    void refreshData(CDeviceDspData *data);
    void refresh();
    void refreshLock();
    void refreshGroupList();
    void syncIdStart();
    void setIdStart(int idStart, int inOrOut);
    void handleMessage(QString msg);

    CDeviceDspData *dspData() const;
    int idStart(int inOrOut) const;
    DspInChannelForm *inChannel() const { return m_in; }
    DspOutChannelForm *outChannel() const { return m_out; }
    DspGroupForm *group() const { return m_group; }
    QStackedWidget *stackedWidget() const { return m_stack; }
    QPushButton *inButton() const { return m_pbIn; }
    QPushButton *outButton() const { return m_pbOut; }
    QPushButton *groupButton() const { return m_pbGroup; }

signals:
    void signal_changeIdStart(int idStart, int inOrOut);
    void haveSignal(int index, int inOrOut, bool haveSignal);

public slots:
    void on_pb_inchannel_clicked();
    void on_pb_outchannel_clicked();
    void on_pb_group_clicked();

protected:
    bool event(QEvent *event) override;

private:
    void initStyle();
    void setPageButtonStyle(int page);
    void connectPages();
    void retranslate();

    QWidget *m_title = nullptr;
    QPushButton *m_pbIn = nullptr;
    QPushButton *m_pbOut = nullptr;
    QPushButton *m_pbGroup = nullptr;
    QStackedWidget *m_stack = nullptr;
    DspInChannelForm *m_in = nullptr;
    DspOutChannelForm *m_out = nullptr;
    DspGroupForm *m_group = nullptr;
    bool m_connected = false;
};
