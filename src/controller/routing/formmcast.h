#pragma once

#include <QWidget>

class QLabel;

// One row of the stream page's stream list: name, group address and port, channels.
class FormMcast : public QWidget
{
    Q_OBJECT

public:
    explicit FormMcast(QWidget *parent = nullptr);

    QWidget *uiWidgetAt1() const { return m_widget; }
    QLabel *uiWidgetAt3() const { return m_name; }
    QLabel *uiWidgetAt4() const { return m_ip; }
    QLabel *uiWidgetAt5() const { return m_channels; }

private:
    QWidget *m_widget = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_ip = nullptr;
    QLabel *m_channels = nullptr;
};
