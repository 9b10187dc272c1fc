#pragma once

#include "dsp/editors/blockeditorconventions.h"

#include <QList>

class CEqBlockItem;
class CHlpfItem;
class DspEqSingleForm;
class Mbtn;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;

namespace QtCharts {
class QChart;
class QChartView;
class QSplineSeries;
} // namespace QtCharts

// Editor of one channel's parametric EQ, high-pass and low-pass blocks together: the combined
// response with a draggable handle per band and cut-off, the two filter rows and the band strips.
// Every change goes into the configuration at once; online it is sent at once (a band alone as
// "setBorderEq"), offline the linked channels follow at once.
class DspEqHlpBlockForm : public BlockEditorConventions
{
    Q_OBJECT

public:
    DspEqHlpBlockForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int eqProcIndex,
                      int hpfProcIndex, int lpfProcIndex, bool isInput);
    ~DspEqHlpBlockForm() override;

    int eqIndex() const { return eqProcIndex; }
    int hpfIndex() const { return hpfProcIndex; }
    int lpfIndex() const { return lpfProcIndex; }
    void updateUI() override;

    // For tests and the frame: the handles, the strips and the plotted curves.
    QList<Mbtn *> getBandHandles() const { return bandHandles; }
    Mbtn *getHpfHandle() const { return hpfHandle; }
    Mbtn *getLpfHandle() const { return lpfHandle; }
    QList<DspEqSingleForm *> getBandStrips() const { return bandStrips; }
    QLabel *getValueLabel() const { return valueLabel; }
    QtCharts::QSplineSeries *magnitudeSeries() const { return magSeries; }
    QtCharts::QSplineSeries *phaseSeries() const { return phsSeries; }

public slots:
    void handleMessage(QString msg) override;
    void on_pb_eqallbypass_toggled(bool checked);
    void on_pb_gainallset0_clicked();
    void on_pb_show_phaseGraph_toggled(bool checked);
    void on_pb_hpf_bypass_toggled(bool checked);
    void on_pb_lpf_bypass_toggled(bool checked);
    void on_sld_hpf_valueChanged(int val);
    void on_sld_lpf_valueChanged(int val);
    void on_sp_hpf_valueChanged(double val);
    void on_sp_lpf_valueChanged(double val);
    void on_combox_hpf_type_currentIndexChanged(int index);
    void on_combox_lpf_type_currentIndexChanged(int index);
    void slot_updateEqBypass(int band);
    void slot_updateEqProc(int band);
    void slot_updateEqProcByDrag(int band);
    void eq_drag_pressed(int x, int y, int bandIndex);
    void eq_drag_moved(int x, int y, int bandIndex);
    void slot_updateUI(bool isInput, int chIndex, int blockIndex) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Form (dspeqhlpblockform.cpp).
    void buildForm();
    QWidget *buildFilterRow(const char *suffix, int x, const QString &caption);
    void initControls();
    void syncAll();
    void applyBlockBypass(CHlpfItem *item, int position, const QString &flag, bool checked);
    bool bandValid(int band) const;
    // A change the user made while the device's lock forbids it: the band goes back.
    bool bandChangeAllowed(int band);
    void rememberBands();

    // Graph (dspeqhlpgraph.cpp).
    void initMagnitudeChart();
    void initPhaseChart();
    QtCharts::QChartView *makeChartView(QWidget *parent, bool phase, QtCharts::QSplineSeries **series);
    void refreshGraph();
    void refreshPhaseGraph();
    void moveHighPassHandle();
    void moveLowPassHandle();
    void applyHighPass();
    void applyLowPass();
    void moveValueLabel(int x, int y);
    void showValueText(int index);
    void placeBandHandle(int band, double k);
    void placeCutoffHandle(Mbtn *handle, const CHlpfItem *item, double k);
    void sendCrossover(CHlpfItem *item, int position, const QString &flag);

    int eqProcIndex = -1;
    int hpfProcIndex = -1;
    int lpfProcIndex = -1;
    CEqBlockItem *eqItem = nullptr;
    CHlpfItem *hpfItem = nullptr;
    CHlpfItem *lpfItem = nullptr;
    QString eqFlag;
    QString hpfFlag;
    QString lpfFlag;
    bool firstLayout = true;
    bool placedInPixels = false;
    // The bands as last accepted, to undo a change refused by the lock.
    struct BandValues
    {
        int type;
        float gain;
        float freq;
        float width;
        bool bypass;
    };
    QList<BandValues> acceptedBands;

    QList<DspEqSingleForm *> bandStrips;
    QList<Mbtn *> bandHandles;
    Mbtn *hpfHandle = nullptr;
    Mbtn *lpfHandle = nullptr;
    QLabel *valueLabel = nullptr;
    QtCharts::QChartView *magView = nullptr;
    QtCharts::QChartView *phsView = nullptr;
    QtCharts::QSplineSeries *magSeries = nullptr;
    QtCharts::QSplineSeries *phsSeries = nullptr;

    QWidget *eqdrawwidget = nullptr;
    QWidget *phasedrawwidget = nullptr;
    QWidget *hpfwidget = nullptr;
    QWidget *lpfwidget = nullptr;
    QWidget *eqwidget = nullptr;
    QLabel *lab_hpf = nullptr;
    QLabel *lab_lpf = nullptr;
    QSlider *sld_hpf = nullptr;
    QSlider *sld_lpf = nullptr;
    QDoubleSpinBox *sp_hpf = nullptr;
    QDoubleSpinBox *sp_lpf = nullptr;
    QComboBox *combox_hpf_type = nullptr;
    QComboBox *combox_lpf_type = nullptr;
    QPushButton *pb_hpf_bypass = nullptr;
    QPushButton *pb_lpf_bypass = nullptr;
    QPushButton *pb_show_phaseGraph = nullptr;
    QPushButton *pb_eqallbypass = nullptr;
    QPushButton *pb_gainallset0 = nullptr;
    QLabel *lab_gain = nullptr;
    QLabel *lab_freq = nullptr;
    QLabel *lab_width = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scroll_eqlist = nullptr;
};
