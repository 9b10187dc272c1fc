/*
 * Shows one short message at a time as a bar that slides into the parent's visible area and out
 * again. showMessage sizes the bar, place() computes the two end points of the slides, and the
 * animation group then runs them. While a message is under way, an event filter on the parent
 * chain calls place() again whenever the view moves or changes size.
 */
#include "mysnackbar.h"

#include "app/appglobals.h"
#include "shell/widgethelpers.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSequentialAnimationGroup>

#include <algorithm>

MySnackbar::MySnackbar(QWidget *parent)
    : QWidget(parent)
    , m_parent(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    m_group = new QParallelAnimationGroup(this);
    m_slideIn = new QPropertyAnimation(this, "pos");
    m_slideIn->setDuration(500);
    m_slideIn->setEasingCurve(QEasingCurve::InOutQuad);
    m_pause = new QPauseAnimation(1000);
    m_slideOut = new QPropertyAnimation(this, "pos");
    m_slideOut->setDuration(500);
    m_slideOut->setEasingCurve(QEasingCurve::InOutQuad);
    m_sequence = new QSequentialAnimationGroup(this);
    m_sequence->addAnimation(m_slideIn);
    m_sequence->addAnimation(m_pause);
    m_sequence->addAnimation(m_slideOut);
    m_group->addAnimation(m_sequence);

    m_button = new QPushButton(this);
    m_button->setFixedSize(int(int(200 * newAdjScale) - 10 * adjScale), int(70 * newAdjScale));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);

    // Reached only when the sequence runs to its end; the stop() in showMessage cuts it short
    // without this signal, so a replaced message leaves the filters in place for the next one.
    connect(m_group, &QAbstractAnimation::finished, this, [this] {
        watchView(false);
        hide();
    });
    hide();
}

void MySnackbar::setButtonStyle(const QString &style)
{
    m_button->setStyleSheet(style);
}

void MySnackbar::showMessage(const QString &message_str, int y)
{
    m_group->stop();
    m_button->setText(message_str);
    int extra = int(message_str.size() * 10 * newAdjScale);
    if (!m_parent)
        return;

    const int w = int(200 * newAdjScale);
    const int h = int(70 * newAdjScale);
    QFont font = m_button->font();
    const int points = int(8 * newAdjScale);
    if (points > 0) {
        font.setPointSize(points);
        m_button->setFont(font);
    }
    // Wide characters (Chinese) draw about twice a count's guess: the bar takes the drawn width,
    // its rounded ends beside it, up to the width of the view it shows in.
    m_button->ensurePolished();
    const int drawn = m_button->fontMetrics().horizontalAdvance(message_str) + int(30 * newAdjScale);
    // The button is 10 scaled pixels narrower than the bar, hence the subtraction. With both
    // scales at 1, a drawn width of 260 needs 260 - 190 = 70 extra, and the button ends up 260
    // wide.
    extra = std::max(extra, drawn - int(w - 10 * adjScale));
    QRect view = visiblePartOf(m_parent);
    if (view.isEmpty())
        view = m_parent->rect();
    // In a view 240 wide at scale 1, the extra is cut to 40; a view narrower than the basic bar
    // gives 0, never a negative width.
    extra = std::max(0, std::min(extra, view.width() - w));
    setFixedSize(w + extra, h);
    m_button->setFixedSize(int(w - 10 * adjScale + extra), int(h - 10 * adjScale));

    m_lift = y;
    // Clearing the flag makes place() set new end points even if the resting place is unchanged,
    // and keeps it from shifting the bar from its old position.
    m_placed = false;
    place();
    move(m_rest);
    watchView(true);
    show();
    raise();
    m_group->setDirection(QAbstractAnimation::Forward);
    m_group->setLoopCount(1);
    m_group->start();
}

QRect MySnackbar::shownGeometry() const
{
    return QRect(m_slideIn->endValue().toPoint(), size());
}

void MySnackbar::place()
{
    QRect view = visiblePartOf(m_parent);
    if (view.isEmpty())
        view = m_parent->rect();
    // At rest the bar's top lies on the view's bottom edge, raised by m_lift. In a view 600 high
    // with lift 0, a bar 70 high rests at 600 and shows at 530.
    const QPoint rest(view.x() + (view.width() - width()) / 2, view.y() + view.height() - m_lift);
    const QPoint shift = rest - m_rest;
    if (m_placed && shift.isNull())
        return;
    const QPoint shown(rest.x(), rest.y() - height());
    m_slideIn->setStartValue(rest);
    m_slideIn->setEndValue(shown);
    m_slideOut->setStartValue(shown);
    m_slideOut->setEndValue(rest);
    // Under way (or in its pause, when nothing moves it): it keeps its place in the view.
    if (m_placed && isVisible())
        move(pos() + shift);
    m_rest = rest;
    m_placed = true;
}

void MySnackbar::watchView(bool on)
{
    // Switching to the state already held does nothing, so a message that replaces another does
    // not walk the chain again.
    if (on == m_watching || !m_parent)
        return;
    m_watching = on;
    // Every ancestor up to the window is watched, because scrolling or resizing any of them can
    // change the visible part without an event on the parent itself.
    for (QWidget *w = m_parent; w; w = w->parentWidget()) {
        if (on)
            w->installEventFilter(this);
        else
            w->removeEventFilter(this);
        if (w->isWindow())
            break;
    }
}

bool MySnackbar::eventFilter(QObject *watched, QEvent *event)
{
    if (m_watching && (event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void MySnackbar::showMessage(const QString &message_str, bool isSucc, int y)
{
    const QString style =
        isSucc ? QStringLiteral("QPushButton{background-color:rgb(85,188,179);color:white;border-radius:%1px;"
                                "font-family:Microsoft YaHei;font:bold %2px;}")
               : QStringLiteral("QPushButton{background-color:rgb(255,0,0);color:white;border-radius:%1px;"
                                "font-family:Microsoft YaHei;font:bold %2px;}");
    // Whole pixels: a fractional size is dropped.
    setButtonStyle(style.arg(int(10 * newAdjScale)).arg(int(18 * newAdjScale)));
    // The style has to be set by now, since this overload measures the text with the button's
    // polished font.
    showMessage(message_str, y);
}
