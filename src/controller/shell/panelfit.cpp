/*
 * Keeps a child panel within the visible part of its parent, and builds scroll areas for contents
 * that may not fit. fitInside() attaches a Fitter, which filters the events of the panel and of
 * its ancestors up to the window. Showing the panel places it anew, while a change in an ancestor
 * adjusts it from its present position. Both paths go through fit(), which gives PanelPlacement
 * the room found by shownPart().
 */
#include "panelfit.h"

#include "app/appglobals.h"
#include "core/panelplacement.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace {

// The part of w's rectangle that its ancestors up to the window leave in view, in w's coordinates.
QRect shownPart(const QWidget *w)
{
    QRect r = w->rect();
    QPoint offset(0, 0);
    // offset is w's origin in the current parent's coordinates, so moving the parent's rectangle
    // by -offset expresses it in w's. With w 500 by 500 at (-100, 0) in a parent of 300 by 300,
    // what remains is 300 by 300 at (100, 0).
    for (const QWidget *c = w; c && !c->isWindow() && c->parentWidget(); c = c->parentWidget()) {
        offset += c->pos();
        r &= c->parentWidget()->rect().translated(-offset);
    }
    return r;
}

// Owned by the panel, so it is deleted with it. The size at construction stays the designed size,
// so the panel must have its full size before fitInside() is called.
class Fitter : public QObject
{
public:
    explicit Fitter(QWidget *panel)
        : QObject(panel)
        , m_panel(panel)
        , m_designed(panel->size())
    {
        panel->installEventFilter(this);
        for (QWidget *w = panel->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
            w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // The panel's own moves and resizes are not acted on; it stays where it is put until an
        // ancestor changes.
        if (watched == m_panel) {
            if (type == QEvent::Show)
                fit(true);
        } else if ((type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show) &&
                   m_panel->isVisible()) {
            fit(false);
        }
        return false;
    }

private:
    void fit(bool centre)
    {
        QWidget *parent = m_panel->parentWidget();
        if (!parent || m_fitting)
            return;
        // Keeps an event that setGeometry() causes in a watched ancestor from starting a second
        // fit inside this one.
        m_fitting = true;
        const QRect room = shownPart(parent);
        // The larger of the two in each direction: a hint of 200 by 50 and a set minimum of 150 by
        // 80 give 200 by 80.
        const QSize minimum = m_panel->minimumSizeHint().expandedTo(m_panel->minimumSize());
        const int margin = int(10 * newAdjScale);
        const QRect to = centre ? PanelPlacement::place(m_designed, minimum, room, margin)
                                : PanelPlacement::keep(m_panel->pos(), m_designed, minimum, room, margin);
        if (to != m_panel->geometry())
            m_panel->setGeometry(to);
        m_fitting = false;
    }

    QWidget *m_panel;
    QSize m_designed;
    bool m_fitting = false;
};

} // namespace

namespace PanelFit {

void fitInside(QWidget *panel)
{
    if (panel && panel->parentWidget())
        new Fitter(panel);
}

QScrollArea *scrollingBody(QWidget *parent, QWidget *body)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(body->objectName() + QStringLiteral("_scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // Tab goes to what it holds, not to the area.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(body);
    area->viewport()->setAutoFillBackground(false);
    // setWidget() turns this on for the body, so it must be turned off after that call.
    body->setAutoFillBackground(false);
    area->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;border:none;}"));
    // Its own bars only: the lists inside keep theirs.
    const double s = newAdjScale;
    const QString bar = QStringLiteral("QScrollBar{background:transparent;%1:%2px;}"
                                       "QScrollBar::handle{background:#FF484848;border-radius:%3px;}"
                                       "QScrollBar::handle:hover{background:#FF606060;}"
                                       "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}"
                                       "QScrollBar::add-page,QScrollBar::sub-page{background:#50484848;}");
    // The lower bounds keep the bar usable at small scales: 0.5 would give 5 pixels, and 6 is
    // used.
    const int thick = qMax(6, int(10 * s));
    const int radius = qMax(2, int(4 * s));
    area->verticalScrollBar()->setStyleSheet(bar.arg(QStringLiteral("width")).arg(thick).arg(radius));
    area->horizontalScrollBar()->setStyleSheet(bar.arg(QStringLiteral("height")).arg(thick).arg(radius));
    return area;
}

} // namespace PanelFit
