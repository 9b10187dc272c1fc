/*
 * Covers its parent's content with a waiting animation, a text and, on request, a progress bar.
 * initLoading must come first, as it creates the movie, the timer and the bar; calls made before
 * it skip whatever is still null. A one-second timer drives tick, which hides the overlay and
 * reports the timeout when the count runs out, while hideLoading ends the wait without a report.
 */
#include "loadingform.h"

#include "app/appglobals.h"
#include "shell/shellresources.h"
#include "shell/twotoneprogressbar.h"

#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

LoadingForm::LoadingForm(QWidget *parent)
    : QWidget(parent)
    , m_loadingText(g_isChinese ? QStringLiteral("加载中...") : QStringLiteral("Loading..."))
{
    initShellResources();
    resize(525, 432);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setFont(QFont(QStringLiteral("微软雅黑"), 16));
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_picLab = new QLabel(this);
    m_picLab->setObjectName(QStringLiteral("pic_lab"));
    m_picLab->setFont(QFont(QStringLiteral("微软雅黑"), 14));
    m_picLab->setAlignment(Qt::AlignCenter);
    m_textLab = new QLabel(this);
    m_textLab->setObjectName(QStringLiteral("text_lab"));
    m_textLab->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(m_label, 2);
    layout->addWidget(m_picLab, 3);
    layout->addWidget(m_textLab, 4);

    m_textLab->setFont(QFont(QStringLiteral("微软雅黑"), int(16 * newAdjFontScale)));
    m_textLab->setText(m_loadingText);
}

LoadingForm::~LoadingForm()
{
    // QLabel does not own the movie set on it and the movie has no parent, so it is deleted here.
    delete m_movie;
}

void LoadingForm::initLoading(int seconds, const QString &timeoutText, bool flag)
{
    m_countdown = seconds;
    m_timeoutText = timeoutText;
    m_timeoutFlag = flag;
    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0.8);border:none;color:white;"));

    // The movie, timer and bar are made once; a later call replaces the count, text and flag and
    // restarts the timer's second.
    if (!m_movie) {
        m_movie = new QMovie(QStringLiteral(":/new/prefix1/pic/loading.gif"));
        const int side = int(200 * newAdjScale);
        m_movie->setScaledSize(QSize(side, side));
        m_picLab->setMovie(m_movie);
        // Started even when hidden, because setPaused has no effect on a movie that is not
        // running, and showEvent resumes only a paused one.
        m_movie->start();
        if (!isVisible())
            m_movie->setPaused(true);
    }

    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &LoadingForm::tick);
    }
    m_timer->start(1000);

    if (!m_progress) {
        // A child outside the layout: placeProgressBar has to position it, again after each change
        // of size.
        auto *bar = new TwoToneProgressBar(this);
        // White on the purple part, dark on the light one.
        bar->setTextColors(Qt::white, QColor(40, 40, 48));
        m_progress = bar;
        m_progress->hide();
        m_progress->setFixedSize(int(800 * newAdjScale), int(20 * newAdjScale));
        m_progress->setValue(0);
        m_progress->setStyleSheet(
            QStringLiteral(
                "QProgressBar { height: %1px; text-align: center; font-size: %2px; font-family: "
                "Microsoft YaHei; color: white; border-radius: %3px; background: #e2e3e4;}"
                "QProgressBar::chunk { border-radius: %3px; background: qlineargradient(spread:pad, "
                "x1:0, y1:0, x2:1, y2:0, stop:0 #995fff, stop:1 #6900ff);}")
                .arg(24 * newAdjScale)
                .arg(14 * newAdjScale)
                .arg(10 * newAdjScale));
    }
}

void LoadingForm::tick()
{
    // A negative count means no time limit: the overlay stays until it is hidden by other means.
    if (m_countdown < 0)
        return;
    // Zero is a tick of its own: a count of 2 is seen as 2, 1 and 0, so the timeout comes on the
    // third tick, after about three seconds.
    if (m_countdown == 0) {
        m_timer->stop();
        // Hidden before the signal, so that a dialog opened by a directly connected slot does not
        // appear with the overlay still up.
        hide();
        if (!m_timeoutText.isEmpty())
            emit signal_showDialog(m_timeoutText, m_timeoutFlag);
    }
    --m_countdown;
}

void LoadingForm::setCountdown(int seconds)
{
    m_countdown = seconds;
    if (m_timer) {
        // -1 stops the clock but leaves the overlay as it is; other values start a full second
        // anew.
        if (seconds != -1)
            m_timer->start(1000);
        else
            m_timer->stop();
    }
    if (m_progress)
        m_progress->hide();
}

void LoadingForm::setText(const QString &text)
{
    m_loadingText = text;
    m_textLab->setText(text);
}

void LoadingForm::setLoadingText(const QString &text)
{
    m_textLab->setText(text);
    m_loadingText = text;
}

void LoadingForm::hideLoading()
{
    if (m_timer)
        m_timer->stop();
    hide();
}

// The animation decodes and scales a frame on every step: it runs only while the overlay shows.
void LoadingForm::showEvent(QShowEvent *event)
{
    if (m_movie && m_movie->state() == QMovie::Paused)
        m_movie->setPaused(false);
    QWidget::showEvent(event);
}

void LoadingForm::hideEvent(QHideEvent *event)
{
    if (m_movie && m_movie->state() == QMovie::Running)
        m_movie->setPaused(true);
    QWidget::hideEvent(event);
}

void LoadingForm::placeProgressBar()
{
    if (!m_progress)
        return;
    // Centred across, and below the middle by 120 scaled pixels: at scale 1, a form of 1920 x 1080
    // puts the 800 x 20 bar at (560, 650).
    m_progress->move((width() - m_progress->width()) / 2,
                     int((height() - m_progress->height()) / 2 + 120 * newAdjScale));
}

void LoadingForm::setProgressMax(int value)
{
    if (!m_progress)
        return;
    m_progress->setMaximum(value);
    // Set directly, since setProgressValue(0) would advance the bar instead of resetting it.
    m_progress->setValue(0);
    m_progress->show();
}

void LoadingForm::setProgressValue(int value)
{
    if (!m_progress)
        return;
    // Zero means one step further: from 4 it gives 5. At the maximum, QProgressBar ignores the
    // value beyond its range and the bar stays full.
    m_progress->setValue(value == 0 ? m_progress->value() + 1 : value);
}
