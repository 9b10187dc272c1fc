#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;

// One check-box row of the offline dialogs' device and parameter trees. The dialog names the check
// box after the row's identity: "<title type>:<content type>:checkBox" for a parameter,
// "<device id>:devWidget" for a device; the row reports changes with the parts of that name.
class ContentWidgetForm : public QWidget
{
    Q_OBJECT

public:
    explicit ContentWidgetForm(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    QCheckBox *checkBox() const { return m_checkBox; }
    QLabel *nameLabel() const { return m_name; }

signals:
    void signal_checkBox_clicked(bool checked, int titleType, int contentType);
    void signal_dev_checkBox_clicked(QString devId, bool isChecked);

public slots:
    void on_checkBox_stateChanged(int state);

private:
    QLabel *m_name = nullptr;
    QCheckBox *m_checkBox = nullptr;
};
