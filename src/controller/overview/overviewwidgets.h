#pragma once

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

// Pieces the clock, network and level overview pages share.

// The pictures of the overview rows (warning, error, edit); safe to call more than once.
void initOverviewResources();

// Scales every descendant's geometry by adjScale and point sizes by adjFontScale (truncated).
void scalePageChildren(QWidget *page);
// The same for a list row, whose children keep fixed sizes.
void scaleRowChildren(QWidget *row);
// A header form: its minimum height first, then every descendant as scalePageChildren does.
void scaleFormChildren(QWidget *form);

// Shows a row's warning button with the warning (type 0) or error picture and the message as
// tool tip, or hides it.
void setWarningTip(QPushButton *tip, int type, bool isShow, const QString &msg);

// A row's text colour: grey for a device that went offline. An unchanged sheet is not set again,
// which would polish the whole row.
void setRowLook(QWidget *row, bool offline);

// A centred label in the overview font at x, y with that size.
QLabel *overviewLabel(QWidget *parent, const char *name, int x, int y, int width, int height, int pointSize);

// The style of the overview lists: dark, highlighted under the mouse and when selected.
QString overviewListStyle();
// Gives a row button of such a list one of its pictures: "warning", "error" or "edit".
void setOverviewPicture(QPushButton *button, const char *picture);

// "——" and "—", the cells' marks for nothing to show.
QString noValueText();
QString noPriorityText();

// Row widgets of a long overview list exist only for the rows in view while the page shows.
// The rows (shown, not hidden) that the list's viewport shows now.
QList<int> rowsInView(QListWidget *list);
// Calls build whenever other rows may have come into view: scrolled, resized, shown.
void watchRowsInView(QListWidget *list, std::function<void()> build);
// Deletes every row widget of the list; the items stay.
void dropRowWidgets(QListWidget *list);
int rowWidgetCount(const QListWidget *list);
