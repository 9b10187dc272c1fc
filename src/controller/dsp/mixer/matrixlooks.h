#pragma once

#include "app/appglobals.h"

// The matrix page's looks and scale, shared by its actions and its drawing.
namespace MatrixLooks {

inline constexpr const char *kOnLook =
    "QWidget > QPushButton {border-radius:0px;background-color: rgba(0, 98, 255, 1);border: 1px "
    "solid #444444;color: white;}QWidget > QPushButton:hover {border-radius:0px;background-color: "
    "rgba(0, 98, 255, 0.8);}";
inline constexpr const char *kPendingLook =
    "QWidget > QPushButton {border-radius:0px;background-color: yellow;border: 1px solid "
    "#444444;color: red;}QWidget > QPushButton:hover {border-radius:0px;background-color: "
    "yellow;border: none;color: red;}";
inline constexpr const char *kOffLook =
    "QWidget > QPushButton {border-radius:0px;background-color:rgba(27,28,33, "
    "1);border: 1px solid #444444;color: white;}";
inline constexpr const char *kLampOn =
    "image: url(:/pic/green.png);background-color:transparent;border:none;";
inline constexpr const char *kLampOff =
    "image: url(:/pic/grey.png);background-color:transparent;border:none;";
inline constexpr const char *kHoverCross =
    "QPushButton{border-radius:0px;background-color:rgba(52, 52, 62, 1);border: "
    "1px solid #444444;color: white;}";
inline constexpr const char *kHoverHeader =
    "QPushButton{border-radius:0px;background-color: rgba(52, 52, 62, 1);border-radius:0px;"
    "border: 1px solid #444444;color:white;}";
inline constexpr const char *kNeutral =
    "QPushButton {border-radius:0px;background-color: rgb(27,28,33);border: 1px solid #444444;color: white;}";

// Page sizes are laid out for a 1920 x 1080 screen and scaled to the one in use.
inline int scaled(double v)
{
    return int(newAdjScale * v);
}

} // namespace MatrixLooks
