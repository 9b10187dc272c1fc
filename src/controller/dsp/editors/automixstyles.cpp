/*
 * Builds the style sheet strings for the automixer's frame, meters, faders, spin boxes and
 * selectors, and sets the font on single widgets. Each sheet is made afresh from newAdjScale as it
 * stands at the call, so a sheet already set on a widget does not follow a later change of scale.
 * The sheets name icons by resource path, so registerResources() has to run before they are used.
 */
#include "dsp/editors/automixstyles.h"

#include "app/appglobals.h"
#include "devicewindow/devicewindowresources.h"

#include <QWidget>

#include <cmath>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerAutomixResources()
{
    Q_INIT_RESOURCE(editors);
}

namespace AutomixStyles {

namespace {

// Rounds to the nearest whole pixel, halves away from zero: at scale 1, 5 * 1.3 = 6.5 becomes 7.
int scaled(double v)
{
    return int(std::lround(newAdjScale * v));
}

} // namespace

void registerResources()
{
    // The static initialiser runs on the first call only; the comma expression does both
    // registrations and yields true just to have a value to store.
    static const bool once = (registerAutomixResources(), initDeviceWindowResources(), true);
    Q_UNUSED(once)
}

QString frame()
{
    // The QWidget rule also reaches child widgets, so QLabel must switch the border off again;
    // both selectors weigh the same and the later one wins, so keep this order.
    return QStringLiteral(
        "QWidget{border:1px solid #555555;background-color:rgba(26, 26, 33, 1);color:white;}\n"
        "QLabel{border:none;}\nQPushButton{background-color:rgba(38, 37, 46, 1)}");
}

QString meter()
{
    // A handle of zero height leaves no thumb, so the slider reads as a bar: on a vertical slider
    // add-page is the part below the handle.
    return QStringLiteral("QSlider{border:none;background:transparent;}"
                          "QSlider::groove:vertical {background: white;}"
                          "QSlider::handle:vertical {height: 0px;}"
                          "QSlider::add-page:vertical {background: #3f51b5;}"
                          "QSlider::sub-page:vertical {background: #444444;}");
}

QString verticalFader()
{
    return QStringLiteral("QSlider{border:none;background:transparent;}"
                          "QSlider::groove:vertical {background: white;left: %1px; right: %1px;}"
                          "QSlider::handle:vertical {image: url(:/new/prefix1/pic/11.png);height: %2px;"
                          "margin: 0px -%3px 0px -%3px;}"
                          "QSlider::add-page:vertical {background: #3f51b5;}"
                          "QSlider::sub-page:vertical {background: #444444;}")
        .arg(scaled(5 * 1.3))
        .arg(scaled(12 * 1.3))
        .arg(scaled(4 * 1.3));
}

QString horizontalFader()
{
    // Here the filled part is sub-page, left of the handle. The negative margin lets the handle
    // stand out beyond the thin groove, by 4px at scale 1 (3 * 1.3 = 3.9).
    return QStringLiteral("QSlider{border:none;background:transparent;}"
                          "QSlider::groove:horizontal {height: %1px;border:1px solid #999999;}"
                          "QSlider::handle:horizontal {image: url(:/pic/hor_sld_handle.png);width: %2px;"
                          "margin: -%3px 0px -%3px 0px;}"
                          "QSlider::sub-page:horizontal {background: #3f51b5;}")
        .arg(scaled(5 * 1.3))
        .arg(scaled(10 * 1.3))
        .arg(scaled(3 * 1.3));
}

QString spin()
{
    const QString side = QString::number(newAdjScale * 12);
    return QStringLiteral(
               "QAbstractSpinBox::up-button {image: url(:/pic/up_blue.png);width: %1px; height: %1px; }"
               "QAbstractSpinBox::down-button {image: url(:/pic/down_blue.png);width: %1px; "
               "height: %1px; }"
               "QAbstractSpinBox{border:none;background-color:rgba(38, 37, 46, 1);color:white;}")
        .arg(side);
}

QString combo(bool withScrollBar)
{
    QString s =
        QStringLiteral(
            "QComboBox {border:none;padding: 1px 12px 1px 2px;color: white;"
            "background-color: rgba(38, 37, 46, 1);}"
            "QComboBox::drop-down {width:%1px;height:%1px;image: url(:/pic/down_blue.png);"
            "subcontrol-position: center right;}"
            "QComboBox QAbstractItemView {outline: 0px solid gray;border:none;color: white;"
            "background-color: rgba(38, 37, 46, 1);}"
            "QComboBox QAbstractItemView::item {height:%2px;width:%3px;}"
            "QComboBox QAbstractItemView::item:hover {color: white;background-color:rgb(135,165,214);}"
            "QComboBox QAbstractItemView::item:selected {color: white;background-color: rgb(105,135,214);}")
            .arg(newAdjScale * 15)
            .arg(int(newAdjScale * 23))
            .arg(int(newAdjScale * 56));
    // Added after the main sheet has had its markers filled, because this rule counts from %1
    // again.
    if (withScrollBar)
        s += QStringLiteral("QComboBox QScrollBar:vertical {width:%1px;}").arg(newAdjScale * 8);
    return s;
}

void applyFont(QWidget *w)
{
    QFont f = w->font();
    f.setFamily(QStringLiteral("微软雅黑"));
    f.setPointSize(8);
    w->setFont(f);
}

} // namespace AutomixStyles
