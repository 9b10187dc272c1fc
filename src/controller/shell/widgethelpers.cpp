/*
 * Scales forms, fits text into its room, places dialogs and prepares combo boxes, through free
 * functions that act on the widget they are given. What must last between calls is kept on the
 * widget itself: a property holds the font size of the first fit, and an object name marks the
 * list view already installed. The scaling functions multiply whatever geometry they find, so each
 * is meant to run once per form. installComboCursorFilter() needs a combo box that already has a
 * line edit, which setComboAdaptiveLineEdit() provides. centreOverVisiblePart() rests on
 * visiblePartOf() for both the place it aims at and the room it stays in.
 */
#include "widgethelpers.h"

#include "app/appglobals.h"
#include "shell/restyle.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QListView>
#include <QTextDocument>

#include <cmath>

namespace {

// Object name of the list view installed by setComboAdaptiveLineEdit(); finding it on the current
// view tells a later call that the view is already in place.
const char kStyledView[] = "tlStyledComboView";

} // namespace

// Works from the current values, so a second call compounds: a width of 100 at 1.5 becomes 150,
// then 225.
void scaleWidgetTree(QWidget *form, float sizeScale, float fontScale)
{
    if (!form)
        return;
    const float s = sizeScale;
    const auto children = form->findChildren<QWidget *>();
    for (QWidget *w : children) {
        // Qt's own name for the edit inside a spin box. The spin box lays that edit out from its
        // own size, so scaling it here as well would work against that layout.
        if (w->objectName() == QLatin1String("qt_spinbox_lineedit"))
            continue;
        const QRect g = w->geometry();
        w->setGeometry(int(g.x() * s), int(g.y() * s), int(g.width() * s), int(g.height() * s));
        // The limits are scaled too, or a widget of fixed size would be held at its old size.
        const QSize minS = w->minimumSize();
        w->setMinimumSize(int(minS.width() * s), int(minS.height() * s));
        const QSize maxS = w->maximumSize();
        // QWIDGETSIZE_MAX stays unlimited.
        w->setMaximumSize(maxS.width() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : int(maxS.width() * s),
                          maxS.height() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : int(maxS.height() * s));
        QFont font = w->font();
        // A font is sized in pixels or in points, and Qt gives -1 for the one not in use, so one
        // branch at most applies. Rounding up turns 9 pt at 1.25 (11.25) into 12 pt.
        if (font.pixelSize() > 0) {
            font.setPixelSize(int(std::ceil(font.pixelSize() * fontScale)));
            w->setFont(font);
        } else if (font.pointSize() > 0) {
            font.setPointSize(int(std::ceil(font.pointSize() * fontScale)));
            w->setFont(font);
        }
    }
    // findChildren() does not return the form itself, so its geometry is scaled here, position
    // included.
    const QRect g = form->geometry();
    form->setGeometry(int(g.x() * s), int(g.y() * s), int(g.width() * s), int(g.height() * s));
}

// Unlike scaleWidgetTree(), this leaves size limits and fonts sized in pixels alone, and it does
// not check for null: dialog must exist. Truncation turns 9 pt at 1.25 (11.25) into 11 pt.
void scaleDialogForm(QWidget *dialog, double sizeScale, double fontScale)
{
    const auto children = dialog->findChildren<QWidget *>();
    for (QWidget *w : children) {
        const QRect g = w->geometry();
        w->setGeometry(int(g.x() * sizeScale), int(g.y() * sizeScale), int(g.width() * sizeScale),
                       int(g.height() * sizeScale));
        QFont font = w->font();
        if (font.pointSize() > 0) {
            font.setPointSize(int(font.pointSize() * fontScale));
            w->setFont(font);
        }
    }
    // The dialog changes only its size; where it stands is left to the caller.
    dialog->resize(int(dialog->width() * sizeScale), int(dialog->height() * sizeScale));
}

double cornerRadius(double wanted, QSize size)
{
    // Whole pixels: a style sheet rounds the radius, and 10.5 for a side of 21 becomes 11.
    const int shorter = qMin(size.width(), size.height());
    // For a wanted radius of 12 on a box of 40 by 21, 21 / 2 is 10 in whole numbers, so 10 is
    // returned. An empty size gives 0, never a negative radius.
    return qMax(0.0, qMin(wanted, double(shorter / 2)));
}

void setSizeRange(QWidget *widget, QSize minimum, QSize maximum)
{
    widget->setMinimumSize(minimum);
    widget->setMaximumSize(maximum);
}

// Meant to be called again after the items change. The line edit is made only once, so a later
// width does not reach it, while the style, the fonts and the alignment of the items are applied
// on each call.
void setComboAdaptiveLineEdit(QComboBox *combo, int width, int height, bool styled)
{
    if (!combo)
        return;
    // A combo box that already has a line edit, from an earlier call or its own, keeps it; this
    // also keeps the connections below from being made twice.
    if (!combo->lineEdit()) {
        auto *edit = new QLineEdit(combo);
        edit->setFixedWidth(width);
        edit->setStyleSheet(QStringLiteral("background-color:transparent;border:none;"));
        edit->setObjectName(QStringLiteral("lintEditAdptive"));
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFocusPolicy(Qt::NoFocus);
        // A click in the field opens the list instead of selecting text.
        QObject::connect(
            edit, &QLineEdit::selectionChanged, edit,
            [edit, combo] {
                edit->deselect();
                if (!edit->isVisible())
                    combo->showPopup();
            },
            Qt::DirectConnection);
        // Keeps the current index in step with the text shown. findText() gives the first match,
        // so among items of equal text the first one is taken; a text that is no item changes
        // nothing.
        QObject::connect(
            combo, &QComboBox::currentTextChanged, combo,
            [combo](const QString &text) {
                const int index = combo->findText(text, Qt::MatchExactly);
                if (index >= 0 && index != combo->currentIndex())
                    combo->setCurrentIndex(index);
            },
            Qt::DirectConnection);
        combo->setEditable(true); // a combo box takes a line edit only while editable
        combo->setLineEdit(edit);
    }
    if (styled) {
        // Each arg() fills the lowest marker left, so the calls must stay in this order. At a
        // newAdjScale of 1.5 the text is 24 px and the arrow area 30 by 30. In the list, the later
        // font-size (%1) overrides the size given in the font shorthand (%4). height and width go
        // in as passed, without scaling.
        const QString style =
            QStringLiteral(
                "QComboBox {border:none;padding: 1px 12px 1px 2px;color: white;padding-left:0px;font: normal "
                "normal "
                "%1px Microsoft YaHei;background-color: rgba(27, 28, 33, 1);}QComboBox::drop-down "
                "{width:%2px;height:%3px;image: url(:/new/prefix1/pic/010.png);subcontrol-origin: content "
                ";subcontrol-position: center right;}QComboBox QAbstractItemView {outline: 0px solid "
                "gray;border: "
                "none;selection-background-color: rgb(135,165,214);font: normal normal %4px Microsoft "
                "YaHei;font-size: %1px;color:white}QComboBox QAbstractItemView::item "
                "{height:%5px;width:%6px;}"
                "QComboBox QAbstractItemView::item:hover {color: white;background-color:rgb(135,165,214);}"
                "QComboBox QAbstractItemView::item:selected {color: white;background-color: "
                "rgb(135,165,214);}")
                .arg(int(16 * newAdjScale))
                .arg(20 * newAdjScale)
                .arg(20 * newAdjScale)
                .arg(int(19 * newAdjScale))
                .arg(height)
                .arg(width);
        // Combo boxes are styled again each time their items are refilled: a sheet parsed again
        // and a new list view cost a repolish each, for the same look.
        setStyleSheetIfChanged(combo, style);
        // A view without the mark is replaced once; setView() hands the new one to the combo box.
        if (combo->view()->objectName() != QLatin1String(kStyledView)) {
            auto *view = new QListView(combo);
            view->setObjectName(QLatin1String(kStyledView));
            view->setCursor(Qt::PointingHandCursor);
            combo->setView(view);
        }
    }
    // Done after the view is set, so that a new list view is among the children and gets the combo
    // box's font too.
    const auto children = combo->findChildren<QWidget *>();
    for (QWidget *w : children)
        w->setFont(combo->font());
    // Alignment is stored with each item, so items added later stay unaligned until the next call.
    QAbstractItemModel *model = combo->model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        model->setData(model->index(row, 0), int(Qt::AlignCenter), Qt::TextAlignmentRole);
}

// Without a line edit nothing is installed, not even on the combo box. The edit needs the filter
// and cursor itself, since it covers the field and receives the mouse there. Installing the same
// filter again does not make it run twice.
void installComboCursorFilter(QComboBox *combo, QObject *filter)
{
    if (!combo || !combo->lineEdit())
        return;
    combo->installEventFilter(filter);
    combo->lineEdit()->installEventFilter(filter);
    combo->setCursor(Qt::PointingHandCursor);
    combo->lineEdit()->setCursor(Qt::PointingHandCursor);
}

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Escaped inside a paragraph, so the tip is always read as rich text, never guessed; spaces
    // are kept as they stand.
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

// Goes by geometry alone: whether a widget is hidden or covered by a sibling is not considered. A
// widget that is itself a window gives its whole rectangle.
QRect visiblePartOf(const QWidget *widget)
{
    if (!widget)
        return QRect();
    QRect part = widget->rect();
    QPoint offset; // of widget in the ancestor reached so far
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        // Moves each ancestor's rectangle into widget's coordinates. For a widget at x = -30 in a
        // parent 100 wide, the parent covers 30 to 129 there, so the first 30 columns are cut off.
        offset += w->pos();
        const QWidget *parent = w->parentWidget();
        if (!parent)
            break;
        part &= parent->rect().translated(-offset);
    }
    return part;
}

// The position is worked out in the parent's coordinates, which move() takes for a child widget.
// over must lie inside the parent's window, or mapTo() has no common ground.
void centreOverVisiblePart(QWidget *dialog, const QWidget *over)
{
    QWidget *parent = dialog ? dialog->parentWidget() : nullptr;
    if (!parent || !over)
        return;
    QRect view = visiblePartOf(over);
    // With no part in view there is still a place to aim at: the middle of the whole widget.
    if (view.isEmpty())
        view = over->rect();
    // Goes by way of the window because over need not be inside parent; the window holds both.
    const QPoint centre = over->mapTo(parent->window(), view.center());
    QPoint topLeft = parent->mapFrom(parent->window(), centre) - QPoint(dialog->width() / 2, dialog->height() / 2);
    QRect room = visiblePartOf(parent);
    if (room.isEmpty())
        room = parent->rect();
    // Whole where it fits; a larger dialog keeps its top left corner in view.
    topLeft.setX(qMax(room.left(), qMin(topLeft.x(), room.right() + 1 - dialog->width())));
    // bottom() is the last row inside, hence the + 1. In a room from 0 to 599, a dialog 200 high
    // gets y = 400 at most; one 700 high would get -100, which qMax() brings back to 0.
    topLeft.setY(qMax(room.top(), qMin(topLeft.y(), room.bottom() + 1 - dialog->height())));
    dialog->move(topLeft);
}

namespace {

// widget's font from the size it had when first fitted, made smaller until text fits room.
void fitText(QWidget *widget, const QString &text, int room)
{
    static const char kBaseSize[] = "tlFittedPointSize";
    QFont font = widget->font();
    // Stored once and not renewed, so a font set on the widget after the first fit does not change
    // the size that fitting starts from.
    if (!widget->property(kBaseSize).isValid())
        widget->setProperty(kBaseSize, font.pointSizeF());
    double points = widget->property(kBaseSize).toDouble();
    if (points <= 0)
        return; // sized in pixels: left as it is
    // Starts from the stored size, not the current one, so a text cut down to 7.5 pt can return to
    // 9 pt when a shorter one replaces it.
    font.setPointSizeF(points);
    while (points > 5 && QFontMetrics(font, widget).horizontalAdvance(text) > room) {
        points -= 0.5;
        font.setPointSizeF(points);
    }
    // Setting an equal font is skipped, which spares the widget a needless font change.
    if (font != widget->font())
        widget->setFont(font);
}

} // namespace

void fitLabelText(QLabel *label)
{
    if (label)
        fitText(label, label->text(), label->contentsRect().width());
}

void fitFieldText(QLineEdit *field)
{
    if (!field)
        return;
    // Inside the frame the style draws and the 2 px the edit keeps on each side.
    QStyleOptionFrame opt;
    // The option is filled by hand because QLineEdit's own initStyleOption() is protected.
    opt.initFrom(field);
    opt.rect = field->rect();
    opt.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, field) : 0;
    const QMargins margins = field->textMargins();
    // With 100 px inside the frame and text margins of 5 on each side, 86 px are left for the
    // text.
    const int room = field->style()->subElementRect(QStyle::SE_LineEditContents, &opt, field).width() -
                     margins.left() - margins.right() - 4;
    fitText(field, field->text(), room);
    field->setCursorPosition(0);
}
