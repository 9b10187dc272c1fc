#pragma once

#include <QString>

class QWidget;

// Look of the automixer node editor and its strips; sizes scaled by newAdjScale.
namespace AutomixStyles {

QString frame();
QString meter();
QString verticalFader();
QString horizontalFader();
QString spin();
// The dark selector; withScrollBar adds the popup's narrow scroll bar.
QString combo(bool withScrollBar);
// "微软雅黑" 8 points.
void applyFont(QWidget *w);
// Resources of the handles and arrows.
void registerResources();

} // namespace AutomixStyles
