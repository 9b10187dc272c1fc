#pragma once

#include <QWidget>

class CEqItem;
class QButtonGroup;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;

// One band of an EQ block as a narrow column: gain slider with 0 dB, type buttons, gain,
// frequency and width fields, bypass. It edits the band in place and reports each change with
// the band's index; the EQ editor sends and redraws.
class DspEqSingleForm : public QWidget
{
    Q_OBJECT

public:
    DspEqSingleForm(QWidget *parent, CEqItem *band, int bandIndex);

    // Shows the band's values without reporting a change.
    void refresh();
    int getBandIndex() const { return bandIndex; }

signals:
    void signal_updateProc(int band);
    void signal_updateBypass(int band);

private slots:
    void on_eq_slider_valueChanged(int val);
    void on_pb_0dB_clicked();
    void on_pb_peq_clicked();
    void on_pb_ls_clicked();
    void on_pb_hs_clicked();
    void on_pb_apf_clicked();
    void on_pb_bypass_toggled(bool checked);
    void on_sp_freq_valueChanged(double val);
    void on_sp_gain_valueChanged(double val);
    void on_sp_width_valueChanged(double val);

private:
    QLabel *addLabel(const char *name, const QString &text, const QRect &geometry);
    QDoubleSpinBox *addField(const char *name, int y, double min, double max, int decimals, double step);
    QPushButton *addTypeButton(const char *name, const QString &text, int y, const QString &tip);
    void setType(int type);

    CEqItem *band;
    int bandIndex;
    QLabel *lab_band = nullptr;
    QSlider *eq_slider = nullptr;
    QPushButton *pb_0dB = nullptr;
    QFrame *groupBox = nullptr;
    QButtonGroup *typeGroup = nullptr;
    QPushButton *pb_peq = nullptr;
    QPushButton *pb_ls = nullptr;
    QPushButton *pb_hs = nullptr;
    QPushButton *pb_apf = nullptr;
    QDoubleSpinBox *sp_gain = nullptr;
    QDoubleSpinBox *sp_freq = nullptr;
    QDoubleSpinBox *sp_width = nullptr;
    QPushButton *pb_bypass = nullptr;
};
