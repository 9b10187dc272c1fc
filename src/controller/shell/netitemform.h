#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

// One row of the adapter chooser: a check box, the interface name and the address. A row cannot be
// unchecked by clicking it: every click reports the row's address again.
class NetItemForm : public QWidget
{
    Q_OBJECT

public:
    NetItemForm(const QString &name, const QString &ip, QWidget *parent = nullptr);

    QString ip() const { return m_ip; }
    QString name() const { return m_name; }
    bool isChecked() const { return m_checked; }
    // Sets the box without reporting.
    void setChecked(bool checked);
    QCheckBox *checkBox() const { return m_checkBox; }

public slots:
    void on_checkBox_stateChanged(int state);
    void adaptUI();

signals:
    void netItemSelectedSignal(QString ip);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void select();

    QString m_name;
    QString m_ip;
    bool m_checked = false;
    QCheckBox *m_checkBox = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_ipLabel = nullptr;
};
