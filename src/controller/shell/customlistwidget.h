#pragma once

#include <QList>
#include <QListWidget>
#include <QPoint>

// A list of row widgets with rubber-band selection: a drag selects the rows it covers and, on release,
// toggles the check box of each selected stream row; a click toggles the clicked row's box. The list
// does not scroll with the wheel (the wheel goes to its parent).
class CustomListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit CustomListWidget(QWidget *parent = nullptr);

    void clearAll();

signals:
    void signal_itemSelected(QList<int> selectedIndices);

public slots:
    void onSelectionChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void toggleStreamRow(QListWidgetItem *item);

    QPoint m_pressPos;
    bool m_dragging = false;
};
