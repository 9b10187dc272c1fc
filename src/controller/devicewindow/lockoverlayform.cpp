/*
 * Fills a given label with one inner label and manages that label's text and font. The builder
 * runs once per overlay; the other two functions take the label it returns.
 */
#include "lockoverlayform.h"

#include "app/appglobals.h"
#include "devicewindow/devicewindowresources.h"

#include <QLabel>
#include <QVBoxLayout>

QLabel *buildLockOverlayForm(QLabel *overlay, const char *objectName, QSize size, const char *labelStyle)
{
    initDeviceWindowResources();
    // A name the caller has already set is kept.
    if (overlay->objectName().isEmpty())
        overlay->setObjectName(QLatin1String(objectName));
    overlay->setWindowTitle(QStringLiteral("Form"));
    overlay->resize(size);
    overlay->setStyleSheet(QStringLiteral("border:none;"));
    // Tracking is set per widget, and the inner label covers the overlay, so both need it.
    overlay->setMouseTracking(true);

    auto *layout = new QVBoxLayout(overlay);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(overlay);
    label->setObjectName(QStringLiteral("label"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(20);
    label->setFont(font);
    label->setMouseTracking(true);
    label->setFocusPolicy(Qt::NoFocus);
    // Plain text keeps the leading line breaks, which rich text would collapse.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QLatin1String(labelStyle));
    layout->addWidget(label);
    return label;
}

void setLockOverlayText(QLabel *label, const QString &sentence)
{
    label->setText(QString(8, QLatin1Char('\n')) + sentence);
}

void updateLockOverlayFont(QLabel *label)
{
    QFont font = label->font();
    // A scale of 0.75 gives 15 points; below 0.05 the product truncates to 0, which Qt refuses, so
    // 1 is the least.
    font.setPointSize(qMax(1, int(newAdjFontScale * 20)));
    label->setFont(font);
}
