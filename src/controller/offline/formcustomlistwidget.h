#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// One device row of the offline device list: "model code : device name". Its object name,
// "<type>:<model code>:<device id>", tells the list which device it shows.
class FormCustomListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FormCustomListWidget(QWidget *parent = nullptr);

    void setUiLabelText(const QString &text);
    QString uiLabelText() const;

private:
    QLabel *m_name = nullptr;
};
