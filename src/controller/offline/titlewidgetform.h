#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// The purple group header of the offline dialogs' device and parameter trees: an arrow that folds
// the group, an optional icon, the title and a select-all button. The dialog names the arrow
// "<group number>:<any text>"; both signals carry that number.
class TitleWidgetForm : public QWidget
{
    Q_OBJECT

public:
    explicit TitleWidgetForm(QWidget *parent = nullptr);

    // Sets the shown flag and the arrow, without a signal.
    void setShowState(bool shown);
    void setExpanded(bool shown) { setShowState(shown); }
    bool isShown() const { return m_shown; }
    // The all-selected flag, without a signal.
    void setAllChecked(bool all) { m_allChecked = all; }
    bool allChecked() const { return m_allChecked; }
    void setTitle(const QString &title);
    QString title() const;
    // Hides or shows the icon and moves the title to make or give back its room.
    void setIconButtonVisible(bool visible);
    // The narrow form of the row.
    void useCompactLayout();

    QPushButton *showHideButton() const { return m_showHide; }
    QPushButton *iconButton() const { return m_icon; }
    QPushButton *allButton() const { return m_all; }
    QLabel *nameLabel() const { return m_name; }

signals:
    void signal_showChild(bool shown, int group);
    void signal_selectAllChild(bool all, int group);

public slots:
    void on_show_hide_bt_clicked();
    void on_all_bt_clicked();

protected:
    void changeEvent(QEvent *event) override;
    // The frame follows the row's width, so its edge never runs through the select-all button.
    void resizeEvent(QResizeEvent *event) override;

private:
    int groupNumber() const;
    void setArrow();

    QLabel *m_background = nullptr;
    QPushButton *m_showHide = nullptr;
    QPushButton *m_icon = nullptr;
    QLabel *m_name = nullptr;
    QPushButton *m_all = nullptr;
    bool m_shown = false;
    bool m_allChecked = true;
};
