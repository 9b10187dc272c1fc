#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;

// One row of the stream page's channel chooser: the channel name and its check box.
class FormStream : public QWidget
{
    Q_OBJECT

public:
    explicit FormStream(QWidget *parent = nullptr);

    QLineEdit *uiWidgetAt0() const { return m_name; }
    QCheckBox *uiWidgetAt2() const { return m_check; }

private:
    QLineEdit *m_name = nullptr;
    QLineEdit *m_second = nullptr;
    QCheckBox *m_check = nullptr;
};
