#pragma once

#include <QWidget>

class MySlider;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One vertical channel strip of the channel volume page. The page decides which channel it shows
// and writes names, values, styles and object names into its widgets; the strip keeps only its
// own editing rules: the name validity icon, stepping and committing the dB edit, committing the
// name, keeping the wheel off the preamp gain list, and four layouts of its lower part.
class FormChannelVoice : public QWidget
{
    Q_OBJECT

public:
    explicit FormChannelVoice(QWidget *parent = nullptr);

    // Preamp gain choices of the device's OEM variant.
    void setGainList(const QString &oemCode);
    void showInputControls();
    void showOutputControls();
    void hideControls();
    void showPreampControlsOnly();

    QLineEdit *nameEdit() const { return m_name; }
    QLabel *fixedNameLabel() const { return m_fixedName; }
    QLineEdit *dbEdit() const { return m_db; }
    MySlider *fader() const { return m_fader; }
    MySlider *meter() const { return m_meter; }
    QLabel *levelLabel() const { return m_level; }
    QPushButton *muteButton() const { return m_mute; }
    QPushButton *zeroButton() const { return m_zero; }
    QComboBox *gainList() const { return m_gain; }
    QPushButton *powerButton() const { return m_power; }
    QPushButton *errorIcon() const { return m_error; }
    QPushButton *editIcon() const { return m_edit; }
    QWidget *lowerPart() const { return m_lower; }

signals:
    void sendEditSignal(QString, QString);
    void sendEditDbValueSingal(int, int, double);

public slots:
    void on_ChannelName_le_textChanged(const QString &text);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void styleGainList();
    // Direction and index of the shown channel from the name edit's key; false without one.
    bool channelOf(int *inOrOut, int *index) const;

    QPushButton *m_error = nullptr;
    QPushButton *m_edit = nullptr;
    QWidget *m_top = nullptr;
    MySlider *m_meter = nullptr;
    QLabel *m_level = nullptr;
    QLabel *m_meterUnit = nullptr;
    QLineEdit *m_name = nullptr;
    QWidget *m_lower = nullptr;
    MySlider *m_fader = nullptr;
    QList<QLabel *> m_faderScale;
    QPushButton *m_mute = nullptr;
    QLabel *m_gainCaption = nullptr;
    QLabel *m_powerCaption = nullptr;
    QComboBox *m_gain = nullptr;
    QPushButton *m_zero = nullptr;
    QLineEdit *m_db = nullptr; // stepped and committed by its SteppedGainField
    QLabel *m_dbUnit = nullptr;
    QPushButton *m_power = nullptr;
    QLabel *m_fixedName = nullptr;
};
