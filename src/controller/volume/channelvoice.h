#pragma once

#include "core/devicesend.h"

#include "core/devdetail.h"
#include "core/newestrequests.h"
#include "volume/core/pagedfetch.h"
#include "volume/core/stripbatches.h"
#include "volume/core/volumerules.h"
#include "volume/showdatathread.h"

#include <QElapsedTimer>
#include <QHash>
#include <QWidget>

#include <functional>

class FormChannelVoice;
class MySnackbar;
class QJsonObject;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QStackedWidget;
class QTimer;
class TranslucentLock;
class TransparentLock;
struct Device_t;

// One channel row of the channel volume page.
struct DataItem
{
    QString key; // "In:", "out:", "netIn:" or "netOut:" + number within the kind
    QString fixedName;
    QString name;
    QString nameKey;
    QString dbText;
    QString dbKey;
    double faderValue = 0; // dB x 10
    QString faderKey;
    QString meterKey;
    int meterLevel = -60;
    double levelValue = 0;
    QString muteKey;
    QString zeroKey;
    bool muted = false;
    bool muteKnown = false;
    bool powerKnown = false;
    QString gainIndex;
    QString gainKey;
    bool powerOn = false;
    QString powerKey;
    int kind = 1; // VolumeRules::RowKind
};

// The device window's channel volume page: every analog and network channel of a device as a
// strip with name and meter, analog ones with fader, mute and (some models) preamp gain and
// phantom power. At most 11 strips a tab show a window of the rows. Online it fetches gains and
// mutes page by page, polls levels through ShowDataThread and sends changes; offline it edits the
// offline device and sends nothing.
class channelVoice : public QWidget
{
    Q_OBJECT

public:
    // The device went or moved: nothing this page asked of it is waited for any more.
    void endWaits();
    static constexpr int StripsPerTab = 11;

    explicit channelVoice(QWidget *parent = nullptr);
    ~channelVoice() override;

    void copyData(const QString &devId);
    // The device answers at another address now: requests and level polls go there.
    void followAddress();
    // Channel names of the device again.
    void refreshNames(const QString &devId);
    void refreshLock();
    void startLevelPolling();
    // Harmless when the poller does not run.
    void stopLevelPolling();
    void updateData();

    bool isPolling() const { return m_polling; }
    const ShowDataThread &poller() const { return m_poller; }
    const QList<DataItem *> &inputItems() const { return m_inputItems; }
    const QList<DataItem *> &outputItems() const { return m_outputItems; }
    const s_dev_detail &devRecord() const { return m_devRecord; }
    QListWidget *inputList() const { return m_listIn; }
    QListWidget *outputList() const { return m_listOut; }
    QScrollBar *inputScrollBar() const;
    QScrollBar *outputScrollBar() const;
    // A strip of a tab, once built: strips come a batch at a time after the page is filled.
    FormChannelVoice *strip(bool output, int i) const;
    // The page was filled and every strip it planned is built.
    bool stripsBuilt() const { return m_stripsPlanned && m_stripPlan.done(); }
    const StripBatches &stripPlan() const { return m_stripPlan; }
    QLineEdit *jumpEdit(bool output, bool network) const;
    QPushButton *inputTab() const { return m_inputBt; }
    QPushButton *outputTab() const { return m_outputBt; }
    QPushButton *retryButton() const { return m_retryBt; }
    MySnackbar *toastBar() const { return m_snackbar; }
    TranslucentLock *translucentOverlay() const { return m_translucentLock; }
    TransparentLock *transparentOverlay() const { return m_transparentLock; }
    // Draws both tabs.
    void refreshLists();
    // The device did not answer a change of ops made here: told, and the strips show what the
    // page holds of the device again (an answer that still comes is taken).
    void changeNotAnswered(const QString &ops) { changeNotTaken(ops, true); }
    // The same for a change not answered (notAnswered: told on the page) or given up by the send
    // path (its box tells).
    void changeNotTaken(const QString &ops, bool notAnswered);

public slots:
    void handleMessage(QString str);
    void slot_changeNotAnswered(QString devId, QString ops);
    void slot_changeNotSent(QString devId, QString ops);
    void slot_changeAnsweredLate(QString devId, QString ops, bool succ);
    void recvRequest(QString str);
    void refreshData(QListWidget *listWidget, QList<DataItem *> dataList, QScrollBar *scrollBar);
    void slot_mute_bt_clicked();
    void slot_bt0_clicked();
    void slot_valueChange(int value);
    void slot_gainIndexChanged(int index);
    void slot_powerClicked();
    void on_input_bt_clicked();
    void on_output_bt_clicked();
    void recvEditName(QString name, QString key);
    void recvEditDbValue(int inOrOut, int index, double value);
    void getVolumeTimeOut();
    void on_retry_bt_clicked();
    void on_jump_in_le_returnPressed();
    void on_jump_out_le_returnPressed();
    void on_jump_in_le_2_returnPressed();
    void on_jump_out_le_2_returnPressed();

signals:
    void sendChangeData(QString);
    void sendDevInfo(QString);
    void setFlag(bool);
    void sendChNums(int phyChInNum, int phyChOutNum, int netChInNum, int netChOutNum);
    void sendNetBeginNum(int, QString);
    void refreshDataSignal();
    void signal_showLoading(int seconds, QString text);
    void signal_hideLoading();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the device's channel names again (they are in no announcement).
    void readNames();
    QElapsedTimer m_namesRead;
    using Handler = void (channelVoice::*)(const QJsonObject &);

    void buildForm();
    void retranslate();
    void buildChannelStrips(int netIn, int netOut, int phyIn, int phyOut);
    void buildChannelItems(int netIn, int netOut, int phyIn, int phyOut);
    void placeScrollBars(int phyIn, int phyOut, int inRows, int outRows, bool gainModel, bool gainLayoutOut);
    void refreshTick();
    void sendModelRequest(bool opening);
    void applyLock();
    FormChannelVoice *newStrip(QListWidget *list, bool inputs, bool analog);
    // One batch of strips, drawn from their rows; the next batch waits for the event loop.
    void buildStripBatch();

    // Drawing (channelvoice_controls.cpp).
    void drawStrip(FormChannelVoice *strip, const DataItem &row);
    void refreshTab(bool output);
    // Controls.
    DataItem *rowOfControl(QObject *sender, bool byKind, QString *inOrOut, int *index);
    void sendSetPhyGain(int index, double dB, const QString &inOrOut);
    void sendPhyRequest(const QString &ops, const QString &idStart, const QString &inOrOut);
    void sendPreamp(const QString &ops, const QString &id, const QString &val);
    void stopRefreshTimer();
    void restartRefreshTimer();
    void showTip(const QString &text, bool success);
    // The device (for a preamp change of a model with a second board: that board) has no address
    // now: the change is not sent, the user is told on the page, the tab drawn as it was. False
    // offline and while it is there.
    bool refusedWhileGone(bool output, bool preamp = false);

    // Replies (channelvoice_replies.cpp).
    static const QHash<QString, Handler> &replyHandlers();
    void onBatchLevel(const QJsonObject &o);
    void onPhyLevel(const QJsonObject &o);
    void onNetLevel(const QJsonObject &o);
    void onPhyGain(const QJsonObject &o);
    void onPhyMute(const QJsonObject &o);
    void onSetPhyMute(const QJsonObject &o);
    void onSetPower(const QJsonObject &o);
    void onSetGain(const QJsonObject &o);
    void onGetInfo(const QJsonObject &o);
    void onPowerGainInfo(const QJsonObject &o);
    // The kind of a mute, preamp gain or phantom power change: what its request and its answer
    // are about.
    static QString setterKind(const QString &ops, const QString &inOrOut, const QString &id);
    // Whether the reply answers a change of this page still waiting; logs the others.
    bool answersOwnRequest(const QJsonObject &o);
    // The name a channel-name answer gives, when it answers this page's newest rename of kind.
    std::optional<QString> ownRename(const QString &kind, const QJsonObject &o);
    // The device's name of a channel as the page last took it.
    QString recordName(bool network, bool output, int ch) const;
    void onSetChName(const QJsonObject &o);
    void onSetPhyChNameRx(const QJsonObject &o);
    void onSetPhyChNameTx(const QJsonObject &o);
    void applyLevels(const QJsonObject &o, bool output, qint64 first, qint64 limit, bool analogInput);
    // The reads whose refusal asks the user whether to read again, each once until one succeeds.
    enum ReadKind { PhyLevelRead, NetLevelRead, PhyGainRead, PhyMuteRead };
    static int readBit(ReadKind kind, bool output);
    void fetchFailed(ReadKind kind, bool output, const QString &prompt);
    void readSucceeded(ReadKind kind, bool output);
    PagedFetch &fetchOf(bool gain, bool output) { return m_fetch[(gain ? 0 : 2) + (output ? 1 : 0)]; }
    void continueFetch(bool gain, bool output, int idNext);
    void beginFetch(bool gain, bool output, bool force);

    int phyCount(bool output) const;
    int netCount(bool output) const;
    QList<DataItem *> &items(bool output) { return output ? m_outputItems : m_inputItems; }
    bool offline() const;
    // Whether a datagram to the device's board may leave now.
    bool boardReachable(DeviceBoard board) const;
    // Sends text to the device's board, addressed as it leaves; false while the board has no
    // address (then nothing is sent, and it is logged).
    bool sendToBoard(DeviceBoard board, quint16 port, const QByteArray &text);

    ShowDataThread m_poller;
    // From the device's announcement when the page was filled.
    QString m_announceDevId;
    int m_port = 0;
    int m_chNumRx = 0;
    int m_chNumTx = 0;
    int m_phyChNumRx = 0;
    int m_phyChNumTx = 0;
    s_dev_detail m_devRecord;
    VolumeRules::LevelOffsets m_levelOffsets;
    QString m_styleBlue;
    QString m_styleRed;
    QString m_styleYellow;
    QString m_styleGrey;
    QString m_meterStyleNormal;
    QString m_meterStyleOver;
    QString m_devId;
    QString m_pageModel;
    QList<DataItem *> m_inputItems;
    QList<DataItem *> m_outputItems;
    // Mute, preamp gain and phantom power changes sent from this page, the newest of each
    // channel with its value, waiting for their answer however late it comes: only such an
    // answer writes the record or shows a success.
    NewestRequests m_pending;
    // Channel renames sent from this page, the newest of each channel with its name, waiting
    // for their answer however late it comes.
    NewestRequests m_namePending;
    MySnackbar *m_snackbar = nullptr;
    QString m_selectedTabStyle;
    TranslucentLock *m_translucentLock = nullptr;
    TransparentLock *m_transparentLock = nullptr;
    QTimer *m_refreshTimer = nullptr;
    Device_t *m_offlineDevice = nullptr;
    PagedFetch m_fetch[4];
    StripBatches m_stripPlan;
    QTimer *m_stripTimer = nullptr;
    bool m_stripsPlanned = false;
    // Analog strips of the output tab (the first ones); the others show network outputs.
    int m_analogOutStrips = 0;
    bool m_promptOpen = false;
    int m_failedReads = 0; // readBit()s: refused since the last success, asked once
    QPushButton *m_retryBt = nullptr; // shown while a read is refused: reads again
    bool m_polling = false;
    // A tab whose redraw was put off while it was out of sight.
    bool m_staleIn = false;
    bool m_staleOut = false;

    QStackedWidget *m_stack = nullptr;
    QListWidget *m_listIn = nullptr;
    QListWidget *m_listOut = nullptr;
    QWidget *m_switch = nullptr;
    QPushButton *m_inputBt = nullptr;
    QPushButton *m_outputBt = nullptr;
    QScrollBar *m_scrollIn = nullptr;
    QScrollBar *m_scrollOut = nullptr;
    QWidget *m_widgetIn = nullptr;
    QWidget *m_widgetOut = nullptr;
    QLabel *m_jumpInLab = nullptr;
    QLabel *m_jumpInLab2 = nullptr;
    QLabel *m_jumpOutLab = nullptr;
    QLabel *m_jumpOutLab2 = nullptr;
    QLineEdit *m_jumpIn = nullptr;
    QLineEdit *m_jumpIn2 = nullptr;
    QLineEdit *m_jumpOut = nullptr;
    QLineEdit *m_jumpOut2 = nullptr;
};
