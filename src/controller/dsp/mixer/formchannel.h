#pragma once

#include <QWidget>

class MySlider;
class QLabel;
class QLineEdit;
class QPushButton;

// One vertical fader strip of the DSP input and output pages: label, name, level meter, fader,
// gain field, 0 dB, mute and inverse. The page binds it to a channel through the widgets'
// object names ("le:In:3") and draws it; the strip only turns gain edits into signals.
class FormChannel : public QWidget
{
    Q_OBJECT

public:
    explicit FormChannel(QWidget *parent = nullptr);

    QPushButton *getBt0() const { return m_bt0; }
    QPushButton *getMuteBt() const { return m_mute; }
    QPushButton *getInverseBt() const { return m_inverse; }
    MySlider *getChangeValSlider() const { return m_fader; }
    QLineEdit *getShowValLe() const { return m_field; }
    QLineEdit *getChannelNameLe() const { return m_name; }
    QLabel *getChannelFixNameLab() const { return m_fixName; }
    QLabel *getValLab() const { return m_level; }
    MySlider *getShowColorSlider() const { return m_meter; }

signals:
    // inOrOut 0 for "In" (and any kind but "Out"), 1 for "Out"; gainDb held to -60..12.
    void sendEditDbValueSingal(int inOrOut, int index, double gainDb);
    // The fader's position in tenths of a dB, for every position it passes.
    void sendSliderDbValueSingal(int index, double tenths);

public slots:
    void on_change_val_slider_valueChanged(int value);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void reportField(double value);

    QLabel *m_fixName = nullptr;
    QLineEdit *m_name = nullptr;
    MySlider *m_meter = nullptr;
    QLabel *m_level = nullptr;
    MySlider *m_fader = nullptr;
    QLineEdit *m_field = nullptr; // stepped and committed by its SteppedGainField
    QPushButton *m_mute = nullptr;
    QPushButton *m_bt0 = nullptr;
    QPushButton *m_inverse = nullptr;
};

// What the fader strips of the mixer pages share: the fader's look and the strip scaling.
namespace MixerStrip {
// The knob picture and the name marks; calling it again does nothing.
void initResources();
QString faderStyle();
QLabel *scaleLabel(QWidget *parent, const QString &text, int x, int y, int w = 32);
void setPointSize(QWidget *w, int pt);
// Once scaled: the "0dB" button as wide as its text, the scale's "0" mark between it and the fader.
void placeZeroMark(QPushButton *button, QLabel *mark, const QWidget *fader);
// The four button looks of the mixer pages.
QString onLook();
QString mutedLook();
QString pendingLook();
QString offLook();
} // namespace MixerStrip
