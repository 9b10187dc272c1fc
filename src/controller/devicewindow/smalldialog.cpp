/*
 * Builds and styles the frame of a small dialog in two steps. build creates the widgets, layouts
 * and focus rules once and returns pointers to them in a Parts; applyLook then takes that same
 * Parts and sets the sizes, colours, radii and fonts that build leaves open. The steps are tied
 * together by object names used as style sheet selectors and by the shadow effect stored on the
 * panel, so a change to either belongs in both.
 */
#include "smalldialog.h"

#include "app/appglobals.h"
#include "devicewindow/devicewindowresources.h"
#include "shell/dialogkeys.h"
#include "shell/shellresources.h"
#include "shell/widgethelpers.h"

#include <QDialog>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace SmallDialog {

// Parts holds plain pointers: the Qt parent chain under the dialog owns the widgets, and they die
// with it. The dialog must come without a layout, since the outer one is installed here.
Parts build(QDialog *dialog, const char *titleBarName, const char *bottomBarName)
{
    initShellResources();
    initDeviceWindowResources();
    // Only the frameless flag: a child widget drawn over its owner, not a window of its own.
    dialog->setWindowFlags(Qt::FramelessWindowHint);
    // Modal from its first showing on, so that it takes the keys of its window while shown.
    dialog->setModal(true);
    // Lets whatever lies behind show through around the panel's rounded corners and under its
    // shadow.
    dialog->setAttribute(Qt::WA_TranslucentBackground);

    Parts p;
    auto *outer = new QVBoxLayout(dialog);
    p.panel = new QWidget(dialog);
    // applyLook selects the panel by this exact spelling; changed in one place only, the panel
    // loses its colour and rounding.
    p.panel->setObjectName(QStringLiteral("forground"));
    p.panel->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(p.panel);
    // The panel takes ownership of the effect, and applyLook gets it back through
    // graphicsEffect().
    p.panel->setGraphicsEffect(new QGraphicsDropShadowEffect(p.panel));

    p.panelLayout = new QVBoxLayout(p.panel);
    // Without margins the bars reach the panel's edges, so their rounded corners lie on the
    // panel's own.
    p.panelLayout->setContentsMargins(0, 0, 0, 0);
    p.panelLayout->setSpacing(0);

    p.titleBar = new QWidget(p.panel);
    p.titleBar->setObjectName(QLatin1String(titleBarName));
    p.titleBar->setAttribute(Qt::WA_StyledBackground);
    auto *titleLayout = new QHBoxLayout(p.titleBar);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    p.titleLabel = new QLabel(p.titleBar);
    p.titleLabel->setObjectName(QStringLiteral("title_name_le"));
    p.closeButton = new QPushButton(p.titleBar);
    p.closeButton->setObjectName(QStringLiteral("close_bt"));
    p.closeButton->setFocusPolicy(Qt::NoFocus);
    p.closeButton->setCursor(Qt::PointingHandCursor);
    titleLayout->addWidget(p.titleLabel);
    titleLayout->addStretch();
    titleLayout->addWidget(p.closeButton);
    p.panelLayout->addWidget(p.titleBar);

    p.content = new QWidget(p.panel);
    p.content->setObjectName(QStringLiteral("content_widget"));
    p.panelLayout->addWidget(p.content);

    p.bottomBar = new QWidget(p.panel);
    p.bottomBar->setObjectName(QLatin1String(bottomBarName));
    p.bottomBar->setAttribute(Qt::WA_StyledBackground);
    // A bar, not a control: Tab passes it by.
    p.bottomBar->setFocusPolicy(Qt::NoFocus);
    auto *bottomLayout = new QHBoxLayout(p.bottomBar);
    p.ok = new QPushButton(p.bottomBar);
    p.ok->setObjectName(QStringLiteral("ok_bt"));
    p.cancel = new QPushButton(p.bottomBar);
    p.cancel->setObjectName(QStringLiteral("cancel_bt"));
    bottomLayout->addStretch();
    bottomLayout->addWidget(p.ok);
    bottomLayout->addStretch();
    bottomLayout->addWidget(p.cancel);
    bottomLayout->addStretch();
    for (QPushButton *b : {p.ok, p.cancel}) {
        // A push button inside a QDialog is autoDefault unless told otherwise, and Enter in a
        // field could then click it.
        b->setAutoDefault(false);
        // Reached by Tab, not by a click: a click leaves the focus in the field.
        b->setFocusPolicy(Qt::TabFocus);
        b->setCursor(Qt::PointingHandCursor);
    }
    DialogKeys::enterPressesNothing({p.ok, p.cancel});
    p.panelLayout->addWidget(p.bottomBar);
    return p;
}

// Works on a dialog that went through build, whose layouts it reads back. Pixel sizes are
// truncated after scaling: the 15 pixel close icon at scale 1.5 becomes 22.
void applyLook(QDialog *dialog, const Parts &p, const Look &look)
{
    const double s = newAdjScale;
    // The shadow is painted outside the panel, so the dialog keeps room for it: at scale 1.5 a
    // blur of 8 gives 12 + 2 = 14 pixels on each side.
    const int margin = int(look.shadowBlur * s) + 2;
    dialog->layout()->setContentsMargins(margin, margin, margin, margin);

    p.panel->setStyleSheet(QStringLiteral("#forground{background-color:rgb(33,34,39);border-radius:%1px;}")
                               .arg(look.panelRadius * s));
    if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(p.panel->graphicsEffect())) {
        shadow->setOffset(0, 0);
        shadow->setColor(look.shadowColor);
        shadow->setBlurRadius(look.shadowBlur * s);
    }
    // A radius above the bar's height would not be drawn at all.
    const double titleRadius = qMin(look.titleRadius * s, double(int(look.titleHeight * s)));
    // The QWidget rule also matches the label inside the bar, so the QLabel rule squares its top
    // left corner again.
    p.titleBar->setStyleSheet(
        QStringLiteral("QWidget{background-color:rgb(50,89,182);border-top-left-radius:%1px; "
                       "border-top-right-radius:%1px;}QLabel{border-top-left-radius:0px;}")
            .arg(titleRadius));
    p.titleBar->setFixedHeight(int(look.titleHeight * s));
    // The title text keeps clear of the rounded corner.
    p.titleBar->layout()->setContentsMargins(int(titleRadius), 0, 0, 0);
    p.titleLabel->setFixedSize(int(look.titleLabelWidth * s), int(look.titleHeight * s));
    p.closeButton->setFixedSize(int(look.closeButton.width() * s), int(look.closeButton.height() * s));
    p.closeButton->setIcon(QIcon(look.closeIconPath));
    p.closeButton->setIconSize(QSize(int(look.closeIcon * s), int(look.closeIcon * s)));
    // The button sits in the bar's top right corner and repeats its radius, so it does not stick
    // out of the curve.
    p.closeButton->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;border:none;border-top-right-radius:%1px;}")
            .arg(titleRadius));

    // Selecting by object name keeps this rule off the two buttons inside the bar. The first arg
    // fills %1 with the name, the second both %2 with the radius.
    p.bottomBar->setStyleSheet(
        QStringLiteral("QWidget#%1{background-color:rgb(33,34,39);color:white;"
                       "border-bottom-right-radius:%2px;border-bottom-left-radius:%2px;}")
            .arg(p.bottomBar->objectName())
            .arg(look.bottomRadius * s));
    p.bottomBar->layout()->setContentsMargins(0, int(8 * s), 0, int(12 * s));
    const QSize button(int(look.button.width() * s), int(look.button.height() * s));
    const QString style = buttonStyle(cornerRadius(look.buttonRadius * adjScale, button));
    for (QPushButton *b : {p.ok, p.cancel}) {
        b->setStyleSheet(style);
        b->setFixedSize(button);
        setScaledFont(b, look.buttonPoint);
    }
}

// Focus shares the hover colour, so a button reached with Tab stands out without the mouse.
QString buttonStyle(double radius)
{
    return QStringLiteral("QPushButton{background-color:rgba(33, 34, 39, 1);color:white;border:1px solid "
                          "#555555;border-radius:%1px;}QPushButton:hover,QPushButton:focus{background-color:rgb(50,89,182);}")
        .arg(radius);
}

void setScaledFont(QWidget *widget, int point)
{
    QFont font(QStringLiteral("微软雅黑"));
    // QFont refuses a point size of 0 or less, hence the lower bound; 11 points at a factor of
    // 1.25 give 13.
    font.setPointSize(qMax(1, int(point * newAdjFontScale)));
    widget->setFont(font);
}

} // namespace SmallDialog
