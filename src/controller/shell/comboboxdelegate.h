#pragma once

#include <QItemDelegate>

// Items of the program's drop-down lists and search popups, a little taller than Qt draws them.
class ComboBoxDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit ComboBoxDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
