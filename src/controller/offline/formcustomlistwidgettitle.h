#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// The title row of one device type in the offline device list: fold arrow, type icon,
// "<type name>  <device count>" and the button that opens the add dialog on the type. The arrow is
// named "<type>:bt"; both signals carry that type.
class FormCustomListWidgetTitle : public QWidget
{
    Q_OBJECT

public:
    explicit FormCustomListWidgetTitle(QWidget *parent = nullptr);

    // Keeps the text up to the first two spaces and appends two spaces and n.
    void setCount(int count);
    // The type icon; an empty path or no image leaves it empty.
    void setIconPath(const QString &path);
    // Sets the shown flag and the arrow, without a signal.
    void setShowState(bool shown);
    bool isShown() const { return m_shown; }
    void setTypeText(const QString &text);
    QString typeText() const;
    void setTypeName(const QString &name) { m_typeName = name; }
    QString typeName() const { return m_typeName; }

    QPushButton *showHideButton() const { return m_showHide; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *iconButton() const { return m_pic; }

signals:
    void signal_showChild(bool shown, int type);
    void signal_showAddDetail(int type);

public slots:
    void on_show_hide_bt_clicked();
    void on_add_bt_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int typeNumber() const;
    void setArrow();

    QPushButton *m_showHide = nullptr;
    QPushButton *m_pic = nullptr;
    QLabel *m_type = nullptr;
    QPushButton *m_add = nullptr;
    bool m_shown = false;
    QString m_typeName;
};
