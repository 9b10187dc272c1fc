#pragma once

#include <QPoint>
#include <QString>

class QDialog;
class QEvent;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The look and the title-bar dragging the small common dialogs share: a frameless, translucent dialog
// whose rounded dark panel "forground" carries a blue title bar "widget" and a close button "close_bt".
namespace DialogChrome {

struct Parts
{
    QWidget *panel = nullptr;
    QWidget *titleBar = nullptr;
    QPushButton *closeButton = nullptr;
};

// Builds panel, title bar (titleWidth wide) and close button at the designed (unscaled) sizes.
Parts build(QDialog *dialog, int panelWidth, int panelHeight, int titleWidth);

// White title text "title_lab" centred over the whole title bar.
QLabel *addTitleLabel(QWidget *titleBar);
// White message text "label" at geometry on the panel, 9 pt in the given font family.
QLabel *addMessageLabel(QWidget *panel, int x, int y, int width, int height, const QString &family);
// Transparent row "button_row" across the panel at y; its layout has no margins.
QHBoxLayout *addButtonRow(QWidget *panel, int y, int height);
// Sets a message; English texts are set one point larger per font scale step. The text wraps,
// and the dialog grows (fitMessage) when it needs more lines than the message area holds.
void setMessageText(QLabel *label, const QString &text);
// Makes the message area of the label's dialog as tall as its wrapped text needs (never less than
// designed, never more than the screen holds), moving the buttons and the panel's bottom with it.
void fitMessage(QLabel *label);

// Button styles: the common one (with or without the focus rule) and the highlighted one.
QString commonButtonStyle(bool withFocus);
QString highlightButtonStyle();

// One drag state per dialog class: pass the class's own static state.
struct DragState
{
    bool dragging = false;
    QPoint offset;
};
// Handles press, move and release over the title bar; the events are passed on.
void handleDrag(QDialog *dialog, QEvent *event, DragState &state);

} // namespace DialogChrome
