/*
 * Declares the widget that edits one automixer node through parameter rows, channel strips and a
 * selection panel. The panel works on m_selection, a working copy: opening the panel fills it from
 * the node, the channel buttons change it, and Conform writes it back, refreshes the form and
 * sends the node. Cancel and Close reload it from the node instead. The slider rows share one set
 * of helpers keyed by Row, and RowCount sizes the arrays of sliders and boxes.
 */
#pragma once

#include "dsp/editors/core/automixrules.h"

#include <QList>
#include <QString>
#include <QWidget>

class AutomixNodeData;
class CDeviceDspData;
class DspAutomixChForm;
class DspCpuUsage;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QListView;
class QPushButton;
class QScrollArea;
class QSlider;
class QTimer;
struct Device_t;

// Editor of one automixer node: mode, gate and ducking parameters, one strip per chosen input and
// the panel that chooses the inputs. Online every change goes out as the whole node; offline it
// stays in the node.
class DspAutomixForm : public QWidget
{
    Q_OBJECT

public:
    DspAutomixForm(QWidget *parent, CDeviceDspData *dspData, QString devId, int nodeIndex);
    ~DspAutomixForm() override;
    // Offline the editor works on the project device and sends nothing.
    void setOfflineDev(Device_t *dev);
    // The DSP window's load record: Gate mode is refused above its limit.
    void setCpuUsage(const DspCpuUsage *usage) { m_cpuUsage = usage; }

    int nodeIndex() const { return m_nodeIndex; }
    QString blockFlag() const { return m_blockFlag; }
    const QList<DspAutomixChForm *> &strips() const { return chForms; }
    // Refers to the panel's working copy, so while the panel is open this can differ from the
    // inputs stored in the node.
    const QList<int> &selectedChannels() const { return m_selection.selected(); }

    // Parameter column.
    QScrollArea *scrollArea = nullptr;
    QWidget *sa_ch = nullptr;
    QPushButton *pb_setchannels = nullptr;
    QComboBox *cb_mode = nullptr;
    QDoubleSpinBox *ds_slope = nullptr;
    QComboBox *cb_chNumLimit = nullptr;
    QComboBox *cb_nomAttenuate = nullptr;
    QComboBox *cb_leaveLastOn = nullptr;
    QWidget *cover_share = nullptr;
    QWidget *cover_gate = nullptr;
    QSlider *sld_duckDb = nullptr, *sld_duckAttackMs = nullptr, *sld_duckReleaseMs = nullptr,
            *sld_decayDb = nullptr, *sld_trigDb = nullptr, *sld_holdMs = nullptr, *sld_attackMs = nullptr,
            *sld_releaseMs = nullptr;
    QDoubleSpinBox *ds_duckDb = nullptr, *ds_duckAttackMs = nullptr, *ds_duckReleaseMs = nullptr,
                   *ds_decayDb = nullptr, *ds_trigDb = nullptr, *ds_holdMs = nullptr, *ds_attackMs = nullptr,
                   *ds_releaseMs = nullptr;
    // Channel selection panel.
    QWidget *wid_setchannels = nullptr;
    QWidget *wid_chselect = nullptr;
    // Chosen count over the limit, for example 3/64.
    QLabel *lab_selnum = nullptr;
    QPushButton *pb_cancel = nullptr;
    QPushButton *pb_save = nullptr;
    // Gets a fresh model when the selection is redrawn and the old one is deleted, so a pointer to
    // its model must not be kept.
    QListView *lv_selch = nullptr;
    QPushButton *pb_close = nullptr;
    QList<QPushButton *> tabButtons;
    // One page of buttons, reused for the other pages: the index is a position on the page, and
    // the channel behind it depends on curTabIndex.
    QList<QPushButton *> chButtons;
    QList<QPushButton *> chAllButtons;

signals:
    void signal_sendMsg(QString msg);
    void signal_sendTcpMsg(QString msg);
    void signal_showTips(QString msg, bool isSucc);

public slots:
    void on_pb_setchannels_clicked();
    void on_pb_cancel_clicked();
    void on_pb_close_clicked();
    void on_pb_save_clicked();
    void on_cb_mode_currentIndexChanged(int index);
    void on_ds_slope_valueChanged(double val);
    void on_cb_chNumLimit_currentIndexChanged(int index);
    void on_cb_leaveLastOn_currentIndexChanged(int index);
    void on_cb_nomAttenuate_currentIndexChanged(int index);
    void on_sld_duckDb_valueChanged(int val);
    void on_ds_duckDb_valueChanged(double val);
    void on_sld_duckAttackMs_valueChanged(int val);
    void on_ds_duckAttackMs_valueChanged(double val);
    void on_sld_duckReleaseMs_valueChanged(int val);
    void on_ds_duckReleaseMs_valueChanged(double val);
    void on_sld_decayDb_valueChanged(int val);
    void on_ds_decayDb_valueChanged(double val);
    void on_sld_trigDb_valueChanged(int val);
    void on_ds_trigDb_valueChanged(double val);
    void on_sld_holdMs_valueChanged(int val);
    void on_ds_holdMs_valueChanged(double val);
    void on_sld_attackMs_valueChanged(int val);
    void on_ds_attackMs_valueChanged(double val);
    void on_sld_releaseMs_valueChanged(int val);
    void on_ds_releaseMs_valueChanged(double val);
    void handleMessage(QString msg);
    void slot_updateChMask(qlonglong mask);
    void getVolumeTimeOut();
    // Also called with the current page to repaint the buttons from m_selection, for example after
    // a refused click.
    void on_setChannel_tabChanged(int tabIndex);
    // chIndex is the button's position on the page, not the channel number; isChecked is the state
    // after the click.
    void on_setChannel_chClicked(int chIndex, bool isChecked);
    void on_setChannel_chAllClicked(int chBatchIndex);

private:
    // The eight slider rows.
    enum Row { DuckDb, DuckAttackMs, DuckReleaseMs, DecayDb, TrigDb, HoldMs, AttackMs, ReleaseMs, RowCount };

    void buildForm();
    void connectControls();
    void buildParameterColumn(QWidget *column);
    void buildSelectionPanel(QWidget *parent);
    void addSliderRow(QWidget *parent, Row row, int y, const char *title, const char *unit, int sliderMin,
                      int sliderMax, double boxMin, double boxMax, int decimals, double step);
    void initUI();
    void refreshUI();
    void buildStrips(bool scale);
    void loadControls();
    void setCovers();
    void loadSelectionFromNode();
    void applySelectionToNode();
    void sendNodeData();
    // Creates the buttons once and returns at once on later calls, so m_selection must know its
    // page count before the first call.
    void buildChannelPanel();
    void refreshSelectedChUI();
    void removeChildren();
    // Blocks until the box is answered. The form may be closing by then, so callers ask
    // ModalScope::closing before they touch the controls.
    void showLimitBox();
    // Row values: the node's field and the slider position for it.
    double rowValue(Row row) const;
    void setRowValue(Row row, double value);
    int sliderFor(Row row, double value) const;
    double valueForSlider(Row row, int position) const;
    void sliderMoved(Row row, int position);
    void boxChanged(Row row, double value);
    bool offline() const;
    // Device version and name lists; false online when the registry has no such device.
    bool deviceNames(QString *version, QStringList *analog, QStringList *network) const;
    AutomixRules::InputCounts inputCounts() const;

    QString devId;
    CDeviceDspData *dspData = nullptr;
    Device_t *offlineDev = nullptr;
    AutomixNodeData *node = nullptr;
    int m_nodeIndex = 0;
    QString m_blockFlag;
    QTimer *volumeTimer = nullptr;
    QList<DspAutomixChForm *> chForms;
    // Turns a clicked position into a channel: position 3 on page 1 is 128 * 1 + 3 = 131, shown as
    // 132. It has to match the page size of m_selection, which decides what the buttons show.
    int chPerTab = 128;
    // The figure shown in the count label and the limit message; the refusal itself comes from
    // m_selection.
    int maxChNum = 0;
    AutomixRules::Selection m_selection;
    // Kept while the panel is hidden, so it reopens on the page last shown.
    int curTabIndex = 0;
    const DspCpuUsage *m_cpuUsage = nullptr;

    QWidget *widget = nullptr;
    QWidget *widget_2 = nullptr;
    QWidget *widget_3 = nullptr;
    QWidget *widget_4 = nullptr;
    QGroupBox *tabBox = nullptr;
    // Sized by RowCount, which therefore has to stay last in Row; a new row goes before it.
    // Entries are null until a control is stored.
    QSlider *m_sliders[RowCount] = {};
    QDoubleSpinBox *m_boxes[RowCount] = {};
};
