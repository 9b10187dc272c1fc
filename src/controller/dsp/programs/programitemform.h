#pragma once

#include <QWidget>

class QLabel;

// One row of the program page: the program number and its name (red for an old-version program).
// Index -1 makes the header row.
class ProgramItemForm : public QWidget
{
    Q_OBJECT

public:
    explicit ProgramItemForm(QWidget *parent = nullptr);

    void setItem(int index, const QString &name, bool oldVersion);
    QString getName() const;
    void setSelected(bool selected);
    bool isOldVersion() const { return m_oldVersion; }
    int index() const { return m_index; }

signals:
    void clicked(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();
    QString nameStyle() const;

    QWidget *m_background = nullptr;
    QLabel *m_no = nullptr;
    QLabel *m_name = nullptr;
    int m_index = 0;
    bool m_oldVersion = false;
    bool m_selected = false;
};
