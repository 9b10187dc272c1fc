/*
 * Keeps the width QItemDelegate works out for a row and replaces the height by 30 times
 * newAdjScale.
 */
#include "offline/comboboxdelegate.h"

#include "app/appglobals.h"

ComboBoxDelegate::ComboBoxDelegate(QObject *parent)
    : QItemDelegate(parent)
{}

QSize ComboBoxDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QItemDelegate::sizeHint(option, index);
    size.setHeight(int(30 * newAdjScale));
    return size;
}
