#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

// Scales the geometry, size limits and fonts of every widget of a form (the inner line edits of spin
// boxes excepted), then the form's own geometry. Sizes are truncated, fonts rounded up.
void scaleWidgetTree(QWidget *form, float sizeScale, float fontScale);

// The scaling the common dialogs apply to their form: every descendant's geometry by sizeScale,
// point sizes by fontScale (truncated), then the dialog's size by sizeScale.
void scaleDialogForm(QWidget *dialog, double sizeScale, double fontScale);

void setSizeRange(QWidget *widget, QSize minimum, QSize maximum);

// A corner radius for a box of size: wanted, or half its shorter side (whole pixels, rounded down)
// where wanted is more: a style sheet draws square corners for a radius past the half.
double cornerRadius(double wanted, QSize size);

// Gives label's one line the font size it had when first fitted, made smaller (to 5 pt at the
// least) until the text fits the label's width: a longer translation shows whole in a narrow place.
void fitLabelText(QLabel *label);
// The same for a line edit's text, shown from its start.
void fitFieldText(QLineEdit *field);

// A read-only, centred display field for a combo box and, when styled, the program's dark combo style.
void setComboAdaptiveLineEdit(QComboBox *combo, int width, int height, bool styled);

// Installs filter on the combo box and its line edit and gives both the pointing-hand cursor.
void installComboCursorFilter(QComboBox *combo, QObject *filter);

// A tool tip that shows text exactly as written: a tip that looks like HTML would otherwise be
// taken as markup (and load the images it names). An empty text stays empty (no tip).
QString plainToolTip(const QString &text);

// The part of widget the user can see, in its own coordinates: its rectangle clipped by every
// ancestor up to its window (a scroll area's viewport, a restored window). Empty when none shows.
QRect visiblePartOf(const QWidget *widget);

// Moves a child dialog to the middle of what the user sees of over (a widget of the dialog's
// parent's window), kept inside the parent's visible part where it fits.
void centreOverVisiblePart(QWidget *dialog, const QWidget *over);
