/*
 * Scales, styles and fills the forms and lists that the overview pages share. Scaling multiplies
 * the geometry and font a widget has at that moment, so a widget tree should pass through it once,
 * after it is laid out. Row pictures are chosen by a dynamic property that selectors in
 * overviewListStyle match, so a button shows one only beneath a widget carrying that sheet. For
 * long lists, watchRowsInView triggers the caller's build function, which can ask rowsInView which
 * rows need widgets.
 */
#include "overviewwidgets.h"

#include "app/appglobals.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

// Kept outside any namespace: Q_INIT_RESOURCE declares an external function, which would otherwise
// get the namespace's name and fail to link.
static void registerOverviewResources()
{
    Q_INIT_RESOURCE(overview);
}

void initOverviewResources()
{
    static const bool once = (registerOverviewResources(), true);
    Q_UNUSED(once)
}

namespace {

void scaleFont(QWidget *w)
{
    QFont f = w->font();
    // A font set in pixels reports -1 here and keeps its size. Otherwise 9 points at 0.75 give 6,
    // and never less than 1.
    if (f.pointSize() > 0)
        f.setPointSize(qMax(1, int(f.pointSize() * adjFontScale)));
    w->setFont(f);
}

// Calls back when the viewport it watches is resized or shown.
class ViewportWatcher : public QObject
{
public:
    ViewportWatcher(QObject *parent, std::function<void()> onChange)
        : QObject(parent)
        , m_onChange(std::move(onChange))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Runs before the viewport handles the event itself; the base class then returns false, so
        // the event still gets there.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            m_onChange();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onChange;
};

QRect scaled(const QRect &r)
{
    // Each value is cut on its own, so neighbours can part by a pixel: at 1.5, x 5 and width 5 end
    // at 14, while x 10 becomes 15.
    return QRect(int(r.x() * adjScale), int(r.y() * adjScale), int(r.width() * adjScale),
                 int(r.height() * adjScale));
}

} // namespace

void scalePageChildren(QWidget *page)
{
    // The search is recursive, yet positions do not compound, because each geometry is relative to
    // its own parent.
    for (QWidget *w : page->findChildren<QWidget *>()) {
        w->setGeometry(scaled(w->geometry()));
        scaleFont(w);
    }
}

void scaleRowChildren(QWidget *row)
{
    for (QWidget *w : row->findChildren<QWidget *>()) {
        const QRect r = scaled(w->geometry());
        w->move(r.topLeft());
        w->setFixedSize(r.size());
        scaleFont(w);
    }
}

void scaleFormChildren(QWidget *form)
{
    // The form is not among its own descendants, so its height is handled here.
    form->setMinimumHeight(int(form->height() * adjScale));
    scalePageChildren(form);
}

void setRowLook(QWidget *row, bool offline)
{
    const QString sheet =
        offline ? QStringLiteral("QWidget{background-color:transparent;color:rgb(199,199,199);}")
                : QStringLiteral("QWidget{background-color:transparent;color:#FFA9A9B7;}");
    if (row->styleSheet() != sheet)
        row->setStyleSheet(sheet);
}

void setWarningTip(QPushButton *tip, int type, bool isShow, const QString &msg)
{
    if (!tip)
        return;
    if (!isShow) {
        tip->hide();
        tip->setToolTip(QString());
        return;
    }
    // The picture comes from the list's sheet (overviewListStyle), shared by every row.
    setOverviewPicture(tip, type != 0 ? "error" : "warning");
    tip->show();
    tip->setToolTip(msg);
    // This font applies to the tool tips of the whole application.
    QToolTip::setFont(QFont(QStringLiteral("微软雅黑"), qMax(1, int(9 * adjFontScale))));
}

QLabel *overviewLabel(QWidget *parent, const char *name, int x, int y, int width, int height, int pointSize)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, width, height);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(QFont(QStringLiteral("微软雅黑"), pointSize));
    return l;
}

QString overviewListStyle()
{
    // The rows' pictures live here rather than in each button's own sheet: one sheet, so each
    // picture is read once for all rows instead of once per button.
    return QStringLiteral(
        "QListWidget{border:none;background-color: rgba(33, 34, 39, 1);color:#FFA9A9B7;outline: none;}\n"
        "QListWidget::Item:hover {background-color:rgba(154, 154, 154, 0.20);color:white; outline: none;}\n"
        "QListWidget::Item:selected  {background-color:rgba(124, 137, 250, 0.40);color:white;  outline: "
        "none;}\n"
        "QPushButton[overviewPicture=\"warning\"]{image: url(:/pic/warnning.png);border:none;}\n"
        "QPushButton[overviewPicture=\"error\"]{image: url(:/pic/error.png);border:none;}\n"
        "QPushButton[overviewPicture=\"edit\"]{image: url(:/pic/edit_white.png);border:none;}");
}

void setOverviewPicture(QPushButton *button, const char *picture)
{
    const QString value = QLatin1String(picture);
    // An unset property reads as empty text, so a button's first picture passes this check.
    if (button->property("overviewPicture").toString() == value)
        return;
    button->setProperty("overviewPicture", value);
    // A changed property takes effect with the next polish.
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

QList<int> rowsInView(QListWidget *list)
{
    QList<int> rows;
    const QRect view = list->viewport()->rect();
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (item->isHidden())
            continue;
        // Item rectangles are in viewport coordinates, so scrolling is already included. In a view
        // 100 high, a row starting at 99 counts and one at 100 ends the loop.
        const QRect r = list->visualItemRect(item);
        if (r.top() > view.bottom())
            break; // the rows run top to bottom
        if (r.intersects(view))
            rows << i;
    }
    return rows;
}

void watchRowsInView(QListWidget *list, std::function<void()> build)
{
    QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, list, [build] { build(); });
    // The list owns the watcher. A second call for the same list would add another watcher and
    // connection, and build would run twice.
    list->viewport()->installEventFilter(new ViewportWatcher(list, build));
}

void dropRowWidgets(QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (list->itemWidget(item))
            list->removeItemWidget(item);
    }
}

int rowWidgetCount(const QListWidget *list)
{
    int n = 0;
    for (int i = 0; i < list->count(); ++i)
        n += list->itemWidget(list->item(i)) ? 1 : 0;
    return n;
}

QString noValueText()
{
    return QStringLiteral("——");
}

QString noPriorityText()
{
    return QStringLiteral("—");
}
