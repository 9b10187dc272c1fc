#pragma once

#include "dsp/editors/blockeditorconventions.h"

#include <QPointF>
#include <QVector>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;

namespace QtCharts {
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
} // namespace QtCharts

// What the compressor and expander editors share: threshold, ratio, attack and release, the
// block's static curve, the channel's level meter and the block's gain reduction, polled on every
// level tick. The two differ in the block's ratio field, the curve and a few positions.
class DspDynamicsForm : public BlockEditorConventions
{
    Q_OBJECT

public:
    void updateUI() override;

    QPushButton *bypassButton() const { return pushButton; }
    QSlider *thresholdSlider() const { return slider_threshold; }
    QDoubleSpinBox *thresholdBox() const { return ds_threshold; }
    QSlider *ratioSlider() const { return slider_ratio; }
    QLabel *ratioText() const { return lab_ratio; }
    QSlider *attackSlider() const { return slider_attack; }
    QDoubleSpinBox *attackBox() const { return ds_attack; }
    QSlider *releaseSlider() const { return slider_release; }
    QDoubleSpinBox *releaseBox() const { return ds_release; }
    QSlider *levelMeter() const { return slider_volume; }
    QLabel *levelText() const { return lab_volume; }
    QSlider *reductionMeter() const { return slider_reduce; }
    QLabel *reductionText() const { return lab_reduce; }
    // The points the chart shows.
    QVector<QPointF> curve() const;

    // The gain reduction meter hangs from the top: coloured from 0 dB down to the value.
    static QString reductionMeterStyle();

public slots:
    void on_pushButton_toggled(bool checked);
    void on_slider_threshold_valueChanged(int val);
    void on_slider_ratio_valueChanged(int val);
    void on_slider_attack_valueChanged(int val);
    void on_slider_release_valueChanged(int val);
    void on_ds_threshold_valueChanged(double val);
    void on_ds_attack_valueChanged(double val);
    void on_ds_release_valueChanged(double val);
    void handleMessage(QString msg) override;
    void slot_getVolumeTimeout() override;

protected:
    enum class Kind { Compressor, Expander };
    DspDynamicsForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput,
                    Kind kind);

private:
    float ratioOf(const CBaseItem *item) const;
    void setRatio(CBaseItem *item, float ratio) const;
    void buildForm();
    void addRow(int y, const QString &caption, const QString &unit);
    QSlider *addRowSlider(const char *name, int y, int min, int max, int step);
    QDoubleSpinBox *addRowBox(const char *name, int y, double min, double max, int decimals, double step);
    QSlider *addMeter(const char *name, const QPoint &at, const QSize &size, int initial,
                      const QString &style);
    void initChart();
    void drawCurve();

    const Kind m_kind;
    QWidget *widget = nullptr;
    QPushButton *pushButton = nullptr;
    QSlider *slider_threshold = nullptr;
    QDoubleSpinBox *ds_threshold = nullptr;
    QSlider *slider_ratio = nullptr;
    QLabel *lab_ratio = nullptr;
    QSlider *slider_attack = nullptr;
    QDoubleSpinBox *ds_attack = nullptr;
    QSlider *slider_release = nullptr;
    QDoubleSpinBox *ds_release = nullptr;
    QSlider *slider_volume = nullptr;
    QLabel *lab_volume = nullptr;
    QSlider *slider_reduce = nullptr;
    QLabel *lab_reduce = nullptr;
    QWidget *chartview = nullptr;
    QtCharts::QChartView *m_chartView = nullptr;
    QtCharts::QChart *m_chart = nullptr;
    QtCharts::QLineSeries *m_series = nullptr;
    QtCharts::QValueAxis *m_axisX = nullptr;
    QtCharts::QValueAxis *m_axisY = nullptr;
};
