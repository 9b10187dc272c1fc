/*
 * Turns mouse input into row selection, check box toggles and one signal with the selected rows. A
 * press records the start point, moves past the drag distance select by rectangle, and the release
 * toggles boxes and reports the rows in ascending order. Highlighting runs apart from this: each
 * selection change restyles the row widgets through onSelectionChanged, whatever caused it.
 */
#include "customlistwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

CustomListWidget::CustomListWidget(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDragEnabled(false);
    connect(this, &QListWidget::itemSelectionChanged, this, &CustomListWidget::onSelectionChanged);
}

void CustomListWidget::clearAll()
{
    clearSelection();
}

// Stream rows (FormStream) carry one check box; the stream page names it after the channel it shows.
void CustomListWidget::toggleStreamRow(QListWidgetItem *item)
{
    QWidget *row = itemWidget(item);
    // The class is checked by name, so rows of other kinds and items without a widget are passed
    // over.
    if (!row || !row->inherits("FormStream"))
        return;
    if (auto *box = row->findChild<QCheckBox *>())
        box->toggle();
}

void CustomListWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->pos();
        m_dragging = false;
    }
    QListWidget::mousePressEvent(event);
}

void CustomListWidget::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) &&
        (event->pos() - m_pressPos).manhattanLength() > QApplication::startDragDistance()) {
        // Stays set until the left button is released, so a drag that returns to its start still
        // ends as a drag and not as a click.
        m_dragging = true;
        const QRect band = QRect(m_pressPos, event->pos()).normalized();
        for (int i = 0; i < count(); ++i) {
            QListWidgetItem *it = item(i);
            // Rows outside the band are deselected too, so a shrinking band gives rows back. Both
            // rectangles are in viewport coordinates.
            it->setSelected(visualItemRect(it).intersects(band));
        }
    }
    QListWidget::mouseMoveEvent(event);
}

void CustomListWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragging) {
        m_dragging = false;
        const auto selected = selectedItems();
        for (QListWidgetItem *it : selected)
            toggleStreamRow(it);
    } else {
        QListWidgetItem *under = itemAt(event->pos());
        if (!under) {
            clearSelection();
            // A click on no row reports an empty list, so listeners learn that nothing is selected
            // any more.
            emit signal_itemSelected({});
            return;
        }
        toggleStreamRow(under);
    }
    QListWidget::mouseReleaseEvent(event);
    QList<int> rows;
    const auto selected = selectedItems();
    for (QListWidgetItem *it : selected)
        rows.append(row(it));
    // selectedItems promises no row order.
    std::sort(rows.begin(), rows.end());
    emit signal_itemSelected(rows);
}

void CustomListWidget::onSelectionChanged()
{
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *it = item(i);
        QWidget *w = itemWidget(it);
        if (!w)
            continue;
        w->setStyleSheet(
            it->isSelected()
                ? QStringLiteral("QWidget{border:none;border-bottom:1px solid #333333;background-color:"
                                 "rgba(124, 137, 250, 0.40);color:white;}QCheckBox{background-color:"
                                 "transparent}")
                : QStringLiteral("border:none;border-bottom:1px solid #333333;background-color: "
                                 "transparent;color:white;"));
    }
}

void CustomListWidget::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}
