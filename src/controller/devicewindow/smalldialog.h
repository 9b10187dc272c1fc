#pragma once

#include <QColor>
#include <QSize>
#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The frame the device window's small dialogs (lock, password, device type, maintenance value)
// share: a frameless child of the window that owns it, with a translucent background and a dark
// rounded panel "forground" holding a blue title bar, the dialog's own content and a bottom bar
// with OK and cancel.
namespace SmallDialog {

struct Parts
{
    QWidget *panel = nullptr;
    QVBoxLayout *panelLayout = nullptr;
    QWidget *titleBar = nullptr;
    QLabel *titleLabel = nullptr;
    QPushButton *closeButton = nullptr;
    QWidget *content = nullptr;
    QWidget *bottomBar = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};

// Sizes at 100 % scaling; applyLook multiplies them by the display's factors.
struct Look
{
    double panelRadius = 45; // times newAdjScale
    double titleRadius = 45; // times newAdjScale
    double bottomRadius = 0; // times newAdjScale; 0: square bottom bar
    int titleHeight = 45;
    int titleLabelWidth = 250;
    QSize closeButton = QSize(45, 45);
    int closeIcon = 15;
    QString closeIconPath = QStringLiteral(":/pic/close.png");
    QColor shadowColor = QColor(68, 68, 68, 255);
    double shadowBlur = 8;    // times newAdjScale
    double buttonRadius = 10; // times adjScale
    QSize button = QSize(90, 30);
    int buttonPoint = 11;
};

// Builds the frame; content is left empty for the dialog to fill.
Parts build(QDialog *dialog, const char *titleBarName, const char *bottomBarName);
// Sets every size, radius and font of the frame from the current scale factors. It sets values
// rather than multiplying them, so running it again (after an owner scaled the dialog's widgets
// with its own) gives the same look.
void applyLook(QDialog *dialog, const Parts &parts, const Look &look);
// Dark button with a blue hover.
QString buttonStyle(double radius);
// A font of the dialogs' family at point size times newAdjFontScale (truncated, at least 1).
void setScaledFont(QWidget *widget, int point);

} // namespace SmallDialog
