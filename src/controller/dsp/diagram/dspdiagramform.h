#pragma once

#include "dsp/diagram/core/customcopy.h"
#include "dsp/diagram/core/diagramlinks.h"
#include "dsp/diagram/core/diagramlive.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class AecNodeData;
class CBaseItem;
class ChainGap;
class QTimer;
class AutomixNodeData;
class CBaseChannel;
class ChannelProgramForm;
class CDeviceDspData;
class CInputChannel;
class COutputChannel;
class DiagramStripBase;
class DspCpuUsage;
class FormAutoMixer;
class FormDspDiagramInput;
class FormDspDiagramOutput;
class ManageProgramForm;
class MicControlDialog;
class MyHorizontalScrollBar;
class MySnackbar;
class MyVerticalScrollBar;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class QWheelEvent;
class QJsonObject;
class TranslucentLock;
class TransparentLock;
struct Device_t;

// Page 0 of the DSP window: the signal-flow diagram. Input rows on the left, output rows on the
// right, at most 14 of each at a time; the configuration is the DSP window's, shared by pointer.
class DspDiagramForm : public QWidget
{
    Q_OBJECT

public:
    explicit DspDiagramForm(QWidget *parent = nullptr);
    ~DspDiagramForm() override;
    // The strips show what the configuration and the device's record hold again (a change of the
    // user's was not taken): names, mutes and inversions; popups and focus stay as they are.
    void showDeviceValues();
    // The device did not answer block changes in time: the open editors show what it confirmed.
    void blockChangesNotAnswered() { emit signal_changesNotAnswered(); }
    // The strip mutes or inverses (ops) not answered in time: true when what the page holds of
    // the device now (it reads them) is what each asked for. They are no longer waited for.
    bool switchesHeld(const QString &ops);

    void handleSignal(int index, int inOrOut, bool haveSignal);
    void initLock();
    void refreshLock();
    void setDevId(QString devId);
    void setOfflineData(Device_t *dev);
    void refreshChannels();
    void syncIdStart();
    void hidePopups();
    // Rebuild from the configuration held (a new one comes through refreshUI(data)).
    void rebuildUi();
    void initUi();
    // The DSP window's load record (owned by the window).
    void setCpuUsage(DspCpuUsage *usage) { m_cpuUsage = usage; }
    // Whether the user has an open custom working copy, which a reload of the device's
    // configuration must not throw away.
    bool hasWorkingCopy() const { return diyData != nullptr; }
    // Whether the working copy holds blocks, nodes or values that neither the device (the
    // project offline) nor a save under way holds: closing would lose them.
    bool hasUnsavedCustomEdits() const;
    // Offline the other pages change the project's configuration: the custom editor's rows take
    // what they changed (the save keeps it too) when the page shows again.
    void carryOtherPages();
    // The device's custom string changed (it may offer the editor); it can come after the
    // configuration, which has its own link.
    void customStrChanged();

    CDeviceDspData *dspData() const { return m_dspData; }
    MicControlDialog *micControlDialog() const { return micDialog; }
    // One answer of the serial bridge (line ends removed): the microphone read chain.
    void parseMicReply(QString msg);
    QString devId() const { return m_devId; }
    int idStart() const { return m_idStart; }

    // Widgets that the DSP window and tests reach.
    QScrollArea *scrollArea = nullptr;
    QWidget *input_widget = nullptr;
    QWidget *output_widget = nullptr;
    QPushButton *matrix_bt = nullptr;
    MyVerticalScrollBar *verticalScrollBar = nullptr;
    MyHorizontalScrollBar *horScrollBar = nullptr;
    QLineEdit *jump_le = nullptr;
    QLabel *jump_lab = nullptr;
    QWidget *btwidget = nullptr;
    QPushButton *diy_bt = nullptr;
    QPushButton *ducker_bt = nullptr;
    QPushButton *pb_mic = nullptr;
    QPushButton *addAec_bt = nullptr;
    QPushButton *addAuto_bt = nullptr;
    QPushButton *revoke_bt = nullptr;
    QPushButton *minWidth_bt = nullptr;
    QLabel *label = nullptr;
    TranslucentLock *translucentLock = nullptr;
    TransparentLock *transparentLock = nullptr;
    QList<FormDspDiagramInput *> inputForms;
    QList<FormDspDiagramOutput *> outputForms;
    QList<QList<QPushButton *>> inputBlockBts;
    QList<QList<QPushButton *>> outputBlockBts;

public slots:
    void refreshUI(CDeviceDspData *dspData);
    // Makes and styles the rows, which do not depend on the configuration, ahead of its answer.
    void prepareRows();
    void handleMessage(QString msg);
    void handleGetVolumeTimeout();
    void slot_sendUdpToUartMsg(QString msg);
    void on_pb_mic_clicked();
    void slot_customControl(QString text);
    void slot_showTips(QString msg, bool isSucc);
    // A request of this page was not sent (link down): end any wait for its reply.
    void slot_sendFailed(QString ops);
    void on_jump_le_returnPressed();
    void on_manage_bt_clicked();
    void on_load_bt_clicked();
    // Live control (dspdiagramlive.cpp).
    void on_block_bt_clicked();
    void on_block_customContextMenuRequested(QPoint pos);
    void on_bypass_bt_clicked();
    void on_copy_block_bt_clicked();
    void on_pause_block_bt_clicked();
    void on_channel_customContextMenuRequested();
    void on_copy_channel_bt_clicked();
    void on_pause_channel_bt_clicked();
    void on_show_all_dsp_bt_clicked();
    void on_close_all_dsp_bt_clicked();
    void on_group_menu_clicked();
    void on_fix_widget_clicked();
    void on_gain_spinBox_valueChanged(QString value);
    void slot_syncLinkChannel(bool isInput, int chIndex, int blockIndex);
    void slot_ifLinkSucc(int beginIndex, int endIndex, int inOrOut, bool isLink);
    void slot_linkBt(int beginIndex, int endIndex, int inOrOut, bool isLink);
    void slot_hasFocus(bool hasFocus, QString name, QString text);
    // Custom editor (dspdiagramcustom.cpp).
    void on_diy_bt_clicked();
    void on_diy_rb_forceadd_toggled(bool checked);
    void on_save_bt_clicked();
    void on_revoke_bt_clicked();
    void on_addButton_clicked();
    void on_menu_clicked();
    void on_eq_menu_clicked();
    void on_fir_menu_clicked();
    void on_delay_menu_clicked();
    void on_del_block_bt_clicked();
    // Nodes (dspdiagramnodes.cpp).
    void on_addAec_bt_clicked();
    void on_addAuto_bt_clicked();
    void on_ctrl_bt_clicked();
    void on_aec_config_bt_clicked();
    void on_autoMixer_config_bt_clicked();
    void on_del_channel_bt_clicked();

    // Rows whose strip is wholly visible in the scroll area (fewer than a page on a short screen).
    int rowsThatFit() const;

signals:
    void signal_changeIdStart(int idStart, int inOrOut);
    void showMatrix_signal();
    void signal_sendMsg(QString msg);
    void signal_sendMsg(QString msg, int port);
    void signal_recvMsg(QString msg);
    void signal_getVolumeTimeout();
    void signal_sendTcpMsg(QString msg);
    void signal_closeall();
    void signal_close(QString chIndex_blockIndex_isInCh);
    void signal_updateUI(bool isInput, int chIndex, int blockIndex);
    void signal_changesNotAnswered();
    void send_minWidth_signal(int width);
    void refreshDataSignal();
    void signal_refreshOfflineData(CDeviceDspData *dspData);
    void signal_refreshGroupList();
    void signal_unLock(bool isLock);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QPushButton *findLamp(int index, int inOrOut) const;
    void buildForm();
    void setupConnections();
    void setupStyles();
    void retranslateForm();
    void fitRevokeButton();
    bool wheelPaging(QWheelEvent *e);
    void updatePaging();
    void fitToolBar();
    void onVerticalValue(int value);
    void updateDiyButton(bool onlineFinal);
    QString modelText(bool *known) const;
    bool readNames(bool isInput, QStringList *analog, QStringList *network, QString *model,
                   int *sampleRate) const;
    // The device's sample rate alone (delay blocks' widths need it); false when it is unknown.
    bool readSampleRate(bool isInput, int *sampleRate) const;
    bool online() const;
    // Microphone (dspdiagrammic.cpp): a new configuration starts the read chain again.
    void startMicChain(CDeviceDspData *data);

    // Live control (dspdiagramlive.cpp).
    void setupLiveConnections();
    void connectStrip(DiagramStripBase *strip);
    void openClickedBlock();
    // Opens the editor of the block or node button named name, as a double click does.
    void openBlockNamed(const QString &name);
    void showBlockDialog(int chIndex, int blockIndex, bool isInput, QPoint pos);
    void showChannelEditors(int chIndex, bool isInput);
    void closeBlockEditor(int chIndex, int blockIndex, bool isInput);
    QString blockEditorIdOf(int chIndex, int blockIndex, bool isInput) const;
    QPoint blockButtonPos(QPushButton *button, bool isInput, int row) const;
    // Moves an editor's frame (a child of this page) inside the part of the page the user sees.
    void fitEditorFrame(QWidget *frame) const;
    int storedLockCode(bool *known) const;
    bool refuseLocked();
    void sendPastedBlock(bool isInput, int chIndex, int blockIndex, CBaseItem *block);
    bool takePasteReply(const QJsonObject &reply);
    void refreshLinkChannel(const QJsonArray &arr);
    void placeGainBox(double gainDb, QPoint pos);
    CBaseChannel *channelAt(bool isInput, int chIndex) const;
    QList<CBaseChannel *> channelList(bool isInput) const;
    void redrawChannelRow(bool isInput, int chIndex);

    // Custom editor (dspdiagramcustom.cpp).
    void setupCustomConnections();
    bool addMenuHover(QObject *watched, QEvent *e);
    void bindData(CDeviceDspData *data);
    void applyDiyVisibility();
    void estimateLoad();
    void resetLoad();
    void addFromMenu(const QString &entry, bool menuOnly);
    void redrawSide(bool isInput);
    void pasteChannelCustom(bool isInput, int index);
    void endSaveWait();
    // Sends the working copy merged with the configuration just read.
    void sendSavedCopy();
    bool takeSaveReply(const QJsonObject &reply);
    // Carries what current holds beside the working copy's base into the copy (the rows follow
    // when they show it); false when the copy no longer fits current.
    bool carryIntoCopy(const CDeviceDspData *current);
    // A change the device took while the editor shows the copy: the copy and its rows follow
    // once the other pages have stored it, and no menu or dialog is open.
    void scheduleLiveCarry(const QJsonObject &reply);
    void liveCarry();
    void dropWorkingCopy();
    bool deviceSampleRate(int *rate) const;
    // The configuration the rows draw: the working copy while bound to it.
    const CDeviceDspData *boundData() const { return m_bound ? m_bound : m_dspData; }

    // Nodes (dspdiagramnodes.cpp).
    FormDspDiagramInput *createInputRow(int r);
    void syncRowsToBound(bool showLast);
    void addAutoMixerRow();
    void openNodeEditor(QPushButton *button);

    // Rows (dspdiagramrows.cpp).
    void initInputRows();
    void initOutputRows();
    void refreshInput();
    void refreshOutput();
    void drawNodeRow(FormDspDiagramInput *form, int r, int ch, bool isAec);
    void fitChain(bool isInput, int r, int n);
    // How many blocks of row r's chain to draw: those up to the far edge of the view, and every
    // one drawn before. The rest are made when a scroll brings them near.
    int blocksToDraw(bool isInput, int r, const CBaseChannel *channel);
    void growChainsToView();
    void makeWholeChain(bool isInput, int r);
    // Clears the measured block widths when the scale, font or language changed.
    void checkMeasures();
    // The blocks not made yet keep their places: spacers of their widths, so the blocks drawn sit
    // where the whole chain would put them.
    void holdChainTail(bool isInput, int r, const CBaseChannel *channel, int drawn);
    // One spacer per row after the blocks made, as wide as the blocks not made with their gaps.
    QList<QSpacerItem *> m_inputTails;
    QList<QSpacerItem *> m_outputTails;
    // The gap before each block made, nearest the fixed end first (as the blocks).
    QList<QList<ChainGap *>> m_inputGaps;
    QList<QList<ChainGap *>> m_outputGaps;
    bool m_chainGeometryStale = true; // until the columns of a new configuration are laid out
    bool m_deferBlocks = false;       // a rebuild makes new blocks once the columns are laid out
    // Row r's chain drawn for channel ch: blocks made up to what the view needs, looks, names.
    void drawChain(bool isInput, int r, int ch, const CBaseChannel *channel);
    bool chainChanges(bool isInput, int r, int n) const;
    // Lays out the scroll area's contents now, so that the rows' places are known.
    bool settleColumns();
    void addRow(DiagramStripBase *strip, bool isInput);
    QPushButton *makeBlockButton(DiagramStripBase *strip);
    void makeGapAdd(DiagramStripBase *strip, ChainGap *gap);
    void showBlockChain(bool isInput, int row, int count);
    void setBlockButtonNames(int inOrOut, int row);
    void setAddButtonNames(int inOrOut, int row);
    void refreshFixButtons(int inOrOut, int index, bool isAec, bool isAutoMixer);
    bool refreshBlockData(bool isInput, int row, int chIndex);
    void setBlockButtonStyle(QPushButton *button, int type, int bands, int maxTaps, float delaySeconds,
                             bool bypass, bool isHpf = true);
    // A block button's label and kind ("EQ", "FIR", ...); an empty kind for an unknown type.
    QString blockLabel(int type, int bands, int maxTaps, float delaySeconds, bool isHpf, QString *kind) const;
    int chainWidth(const CBaseChannel *channel, bool *ok);
    // The drawn width of one block (cached per look), or -1 when a delay cannot be measured.
    int blockWidth(const CBaseItem *item, bool known, int sampleRate);
    int getMinInputWidth();
    int getMinOutputWidth();
    int getMaxChWidth(bool isInput);
    void applyColumnWidths();
    QString groupText(int group) const;

    MySnackbar *snackbar = nullptr;
    int showInNum = 14;
    int showOutNum = 14;
    int i2sInNum = 200;
    int i2sOutNum = 200;
    int aecChNum = 1;
    int autoMixerChNum = 1;
    int netInNum = 200;
    int netOutNum = 200;
    QList<QList<QPushButton *>> inputAddBts;
    QList<QList<QPushButton *>> outputAddBts;
    QList<QList<QLabel *>> inputLines;
    QList<QList<QLabel *>> outputLines;
    QList<CInputChannel *> inputs;
    QList<COutputChannel *> outputs;
    QList<AecNodeData *> *aecNodes = nullptr;
    QList<AutomixNodeData *> *automixNodes = nullptr;
    QList<QList<QWidget *>> inputFixWidgets;
    QList<QList<QWidget *>> outputFixWidgets;
    CDeviceDspData *m_dspData = nullptr;
    CDeviceDspData *diyData = nullptr;
    bool isDiyMode = false;
    int m_idStart = 0;
    int savedIdStart = 0;
    QString lampOnStyle;
    QString lampOffStyle;
    // Lamps whose state changed while the page was out of sight: their latest state.
    QHash<QPushButton *, bool> m_pendingLamps;
    QString nameErrorText;
    QString menuStyle;
    QString blueStyle;
    QString redStyle;
    QString yellowStyle;
    // Strip mute and inverse buttons whose change waits for its answer, with the state asked for.
    QHash<QString, bool> m_askedSwitches;
    QString darkStyle;
    MicControlDialog *micDialog = nullptr;
    // Channel programs: the picker and the manager stay hidden behind hidden menu entries.
    void initChannelPrograms();
    ChannelProgramForm *channelProgramForm = nullptr;
    ManageProgramForm *manageProgramForm = nullptr;
    QStringList inProgramNames;
    QStringList outProgramNames;
    bool isUiInited = false;
    FormAutoMixer *formAutoMixer = nullptr;
    Device_t *offlineData = nullptr;
    bool isForceAdd = false;
    QString m_devId;
    DspCpuUsage *m_cpuUsage = nullptr;
    // Custom editor.
    CDeviceDspData *m_bound = nullptr;
    QString addPosText;
    bool m_saveWaiting = false;     // the rows show the saved working copy until the answer
    bool m_saveOutstanding = false; // a "setConfig" of ours has not been answered yet
    // A confirmed save waits for the device's configuration read anew: the copy is merged with
    // what the device runs then (another controller may have changed it), not with the window's
    // older copy.
    bool m_saveAfterRead = false;
    QTimer *m_saveTimer = nullptr;
    CustomCopyBase m_copyBase;     // what the working copy was taken from
    bool m_copySaved = false;      // the device took the copy: its reload drops it
    QTimer *m_carryTimer = nullptr;
    QPushButton *fir_bt = nullptr;
    QString m_firStyle;

    // Live control.
    int clickCount = 0;
    QTimer *m_clickTimer = nullptr;
    QPointer<QPushButton> m_clickedBlock;
    // The block or node whose editor opens once the configuration read for it is in: its values
    // may have been changed elsewhere since the window's copy was read.
    QString m_openAfterRead;
    QString curBlockText;
    QString curChannelText;
    bool hasCopiedBlock = false;
    int copySrcIsOutput = 0;
    int copySrcChannel = 0;
    int copySrcBlock = 0;
    bool hasCopiedChannel = false;
    int copiedInputIndex = -1;
    int copiedOutputIndex = -1;
    QString gainBoxTarget;
    QString editingNameId;
    QString editingNameText;
    DiagramLinks m_links;
    // Pasted blocks waiting for the device's "succ" before they replace the model's block.
    struct PendingPaste
    {
        DiagramLive::BlockKey key;
        bool isInput = true;
        CBaseItem *block = nullptr;
    };
    QList<PendingPaste> m_pendingPastes;
    QWidget *group_widget = nullptr;
    QWidget *eqWidget = nullptr;
    bool m_diyIsEditor = false; // the custom editor's button reads "Editor"

    QVBoxLayout *m_inLayout = nullptr;
    QVBoxLayout *m_outLayout = nullptr;
    QWidget *totalWidget = nullptr;
    QList<QWidget *> m_popups;
    QPushButton *error_bt = nullptr;
    QPushButton *edit_bt = nullptr;
    QPushButton *load_bt = nullptr;
    QPushButton *manage_bt = nullptr;
    QPushButton *save_bt = nullptr;
    QPushButton *diy_cpu = nullptr;
    QRadioButton *diy_rb_forceadd = nullptr;
    QPushButton *autoMixer_config_bt = nullptr;
    QPushButton *aec_config_bt = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QDoubleSpinBox *gain_spinBox = nullptr;
    QWidget *channel_menu = nullptr;
    QWidget *block_menu = nullptr;
    QWidget *addWidget = nullptr;
};
