#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

// The channel program picker of the DSP diagram: a count line over up to 20 name buttons. It keeps
// no programs and sends nothing; the diagram fills it and learns the pick from the signal.
class ChannelProgramForm : public QWidget
{
    Q_OBJECT

public:
    explicit ChannelProgramForm(QWidget *parent = nullptr);

    void setPrograms(QStringList names, bool isInput);
    bool isInput() const { return m_isInput; }
    QLabel *totalLabel() const { return m_total; }
    const QList<QPushButton *> &programButtons() const { return m_buttons; }

signals:
    void signal_choose_program(int index, QString name, bool isInput);

private slots:
    void on_pb_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_total = nullptr;
    QList<QPushButton *> m_buttons;
    bool m_isInput = true;
    int m_count = -1; // -1 until the first setPrograms
};
