/*
 * Draws the bar's text twice in two colours, each pass clipped to one part of the bar, so the
 * colour changes exactly at the edge of the fill, even inside a letter.
 */
#include "shell/twotoneprogressbar.h"

#include <QPainter>
#include <QRegion>

TwoToneProgressBar::TwoToneProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    // The style draws the bar; the text is ours.
    setTextVisible(false);
}

void TwoToneProgressBar::setTextColors(const QColor &onFilled, const QColor &onEmpty)
{
    m_onFilled = onFilled;
    m_onEmpty = onEmpty;
    update();
}

QRect TwoToneProgressBar::filledRect() const
{
    const QRect r = rect();
    // In 64 bits neither the span of a wide int range nor the product with the width overflows.
    const qint64 span = qint64(maximum()) - minimum();
    if (span <= 0 || value() <= minimum())
        return QRect();
    const qint64 done = qMin<qint64>(qint64(value()) - minimum(), span);
    // Width 200, range 0 to 100 and value 25 give w = 50: pixels 0 to 49, or 150 to 199 when
    // inverted.
    const int w = int(r.width() * done / span);
    if (invertedAppearance())
        return QRect(r.right() - w + 1, r.top(), w, r.height());
    return QRect(r.left(), r.top(), w, r.height());
}

void TwoToneProgressBar::paintEvent(QPaintEvent *event)
{
    QProgressBar::paintEvent(event);
    const QString label = text();
    if (label.isEmpty())
        return;
    QPainter p(this);
    p.setFont(font());
    const QRect filled = filledRect();
    const QRegion all(rect());
    p.setClipRegion(QRegion(filled));
    p.setPen(m_onFilled);
    p.drawText(rect(), Qt::AlignCenter, label);
    p.setClipRegion(all.subtracted(QRegion(filled)));
    p.setPen(m_onEmpty);
    p.drawText(rect(), Qt::AlignCenter, label);
}
