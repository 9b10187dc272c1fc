#pragma once

#include "dsp/editors/blockeditorconventions.h"

class CFirItem;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsTextItem;
class QPushButton;
class QSlider;
class QTextBrowser;

namespace QtCharts {
class QChartView;
class QSplineSeries;
class QCategoryAxis;
} // namespace QtCharts

// Editor of one FIR block: type, window, attenuation, taps and edges, or coefficients loaded
// from a file, with the magnitude response of the result. The parameter request goes over the
// DSP window's TCP link (it carries the coefficients); the bypass goes by UDP.
class DspFirForm : public BlockEditorConventions
{
    Q_OBJECT

public:
    DspFirForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput,
               int sampleRate);

    int sampleRate() const { return m_sampleRate; }
    void updateUI() override;
    // The response curve as drawn (log10 Hz, tenths of a dB).
    QVector<QPointF> plottedPoints() const;

public slots:
    void handleMessage(QString msg) override;
    // No level meter here.
    void slot_getVolumeTimeout() override {}

private slots:
    void on_pushButton_toggled(bool checked);
    void on_slider_hpf_valueChanged(int val);
    void on_slider_lpf_valueChanged(int val);
    void on_ds_hpf_valueChanged(double val);
    void on_ds_lpf_valueChanged(double val);
    void on_cb_type_currentIndexChanged(int val);
    void on_cb_window_currentIndexChanged(int val);
    void on_cb_attdb_currentIndexChanged(int val);
    void on_cb_taps_currentIndexChanged(int val);
    void on_pb_import_clicked();

private:
    void buildForm();
    QComboBox *addList(const char *name, const QRect &geometry);
    QWidget *addCover(const char *name, const QRect &geometry);
    QSlider *addSlider(const char *name, int x);
    QDoubleSpinBox *addField(const char *name, int x);

    CFirItem *firItem() const;
    void sendParams(const QString &coefText);
    void initChart();
    // Puts the top value label beside the axis, level with the plot's top edge.
    void placeTopLabel();
    void refreshGraph();
    // Asks for a coefficient file and stores its coefficients in the block; false when nothing
    // was stored. The editor may be gone when it returns (callers hold a QPointer).
    bool importCoefFile();
    // The rate the plot designs and evaluates at; a configuration without one counts as 48 kHz.
    int plotRate() const;

    int m_sampleRate = 48000;

    QWidget *widget = nullptr;
    QPushButton *pushButton = nullptr;
    QWidget *drawwidget = nullptr;
    QComboBox *cb_type = nullptr;
    QComboBox *cb_window = nullptr;
    QComboBox *cb_attdb = nullptr;
    QComboBox *cb_taps = nullptr;
    QSlider *slider_hpf = nullptr;
    QSlider *slider_lpf = nullptr;
    QDoubleSpinBox *ds_hpf = nullptr;
    QDoubleSpinBox *ds_lpf = nullptr;
    QPushButton *pb_import = nullptr;
    QTextBrowser *textbrowser_customfir = nullptr;
    QWidget *cover_hpf = nullptr;
    QWidget *cover_lpf = nullptr;
    QWidget *cover_attdb = nullptr;
    QWidget *cover_custom = nullptr;

    QtCharts::QChartView *m_chartView = nullptr;
    QtCharts::QSplineSeries *m_series = nullptr;
    QtCharts::QCategoryAxis *m_axisY = nullptr;
    QGraphicsTextItem *m_topLabel = nullptr;
};
