#pragma once

#include <QStringList>
#include <QWidget>

class MySlider;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// One strip of the DSP group page: label, editable name with its indicator, fader, gain field,
// 0 dB, mute and the read-only list of the group's channels. The page names the widgets after
// the group ("Mute:3") and keeps the group; the strip reports name and gain edits.
class FormGroup : public QWidget
{
    Q_OBJECT

public:
    explicit FormGroup(QWidget *parent = nullptr);

    QLineEdit *getChannelNameLe() const { return m_name; }
    MySlider *getChangeValSlider() const { return m_fader; }
    QPushButton *getMuteBt() const { return m_mute; }
    QPushButton *getBt0() const { return m_bt0; }
    QLineEdit *getShowValLe() const { return m_field; }
    QLabel *getChannelFixNameLab() const { return m_fixName; }
    QTextEdit *getTextEdit() const { return m_members; }
    // The member list, one line per member, each cut to the list's width with "…".
    void setMembers(const QStringList &lines);
    const QStringList &members() const { return m_memberLines; }
    QPushButton *editIndicator() const { return m_edit; }
    QPushButton *errorIndicator() const { return m_error; }

signals:
    // The name field lost focus: its text as typed and its object name.
    void sendEditSignal(QString name, QString objectName);
    // A new gain in dB from the field (held to -60..12) or the fader (position / 10).
    void sendEditDbValueSingal(int group, double gainDb);

public slots:
    void on_change_val_slider_valueChanged(int value);
    void on_ChannelName_le_textChanged(QString arg1);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int group() const;

    QLineEdit *m_name = nullptr;
    MySlider *m_fader = nullptr;
    QPushButton *m_mute = nullptr;
    QPushButton *m_bt0 = nullptr;
    QLineEdit *m_field = nullptr; // stepped and committed by its SteppedGainField
    QLabel *m_fixName = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_error = nullptr;
    QTextEdit *m_members = nullptr;
    QStringList m_memberLines;
};
