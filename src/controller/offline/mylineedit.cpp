/*
 * Swallows Return and Enter before QLineEdit sees them and hands other keys on unchanged.
 */
#include "offline/mylineedit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>

MyLineEdit::MyLineEdit(QWidget *parent)
    : QLineEdit(parent)
{}

void MyLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (QCompleter *c = completer(); c && c->popup() && c->popup()->isVisible())
        c->popup()->hide();
    // Emits this class's own signal, which hides QLineEdit's signal of that name.
    emit returnPressed();
}
