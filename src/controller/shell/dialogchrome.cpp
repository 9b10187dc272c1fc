/*
 * Assembles the shared frame of the small dialogs and keeps its parts in step when a message needs
 * more room. A dialog calls build first, then adds title, message and button row to the widgets it
 * returns; setMessageText fills the label and leaves the resizing to fitMessage. That resizing
 * relies on the widget tree made here: the label and "button_row" are direct children of the
 * panel, and the panel is a direct child of the dialog. Dragging is separate and keeps its state
 * in a DragState owned by the caller.
 */
#include "dialogchrome.h"

#include "app/appglobals.h"
#include "shell/shellresources.h"

#include <QDialog>
#include <QGuiApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

namespace {

// An X server without a compositor shows a translucent window's clear pixels black: there the
// window is cut to the panel's rounded shape (the faint shadow goes with the corners).
bool cutsToShape()
{
    const QString platform = QGuiApplication::platformName();
    // Matching by prefix also takes in names such as "wayland-egl". Platforms not listed, "xcb"
    // among them, get the cut.
    return platform != QLatin1String("windows") && platform != QLatin1String("cocoa") &&
           !platform.startsWith(QLatin1String("wayland"));
}

// Keeps the dialog's mask equal to the panel's rounded outline. It watches both widgets because
// either one can change size, and the panel's place in the dialog also decides the shape.
class RoundedCut : public QObject
{
public:
    RoundedCut(QDialog *dialog, QWidget *panel, qreal radius)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_panel(panel)
        , m_radius(radius)
    {
        dialog->installEventFilter(this);
        panel->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (t == QEvent::Resize || t == QEvent::Move || t == QEvent::Show || t == QEvent::Polish)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        // The panel's geometry is in dialog coordinates, which are the ones setMask expects.
        const QRectF area(m_panel->geometry());
        // The radius is at most half the shorter side: a panel 30 high with a radius of 20 is
        // drawn with 15.
        const qreal r = qMin(m_radius, qMin(area.width(), area.height()) / 2);
        QPainterPath path;
        path.addRoundedRect(area, r, r);
        const QRegion shape(path.toFillPolygon().toPolygon());
        if (m_dialog->mask() != shape)
            m_dialog->setMask(shape);
    }

    QDialog *m_dialog;
    QWidget *m_panel;
    qreal m_radius;
};

} // namespace

namespace DialogChrome {

Parts build(QDialog *dialog, int panelWidth, int panelHeight, int titleWidth)
{
    initShellResources();
    // Changing window flags hides a widget already shown, and translucency has to be set before
    // the native window exists, so build belongs before the first show.
    dialog->setWindowFlags(dialog->windowFlags() | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_TranslucentBackground);

    Parts parts;
    parts.panel = new QWidget(dialog);
    parts.panel->setObjectName(QStringLiteral("forground"));
    // The offset of 5 leaves room at the left and top for the shadow. The dialog's own size is not
    // set here and remains the caller's task.
    parts.panel->setGeometry(5, 5, panelWidth, panelHeight);
    // Cut to its shape, the panel has no shadow: a thin edge keeps it apart from the window below.
    const bool cut = cutsToShape();
    parts.panel->setStyleSheet(
        QStringLiteral("QWidget#forground{background-color:rgb(33,34,39);border-radius:%1px;%2}")
            .arg(20 * adjScale)
            .arg(cut ? QStringLiteral("border:1px solid #666666;") : QString()));
    auto *shadow = new QGraphicsDropShadowEffect(parts.panel);
    shadow->setColor(QColor(QStringLiteral("#666666")));
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(6 * adjScale);
    parts.panel->setGraphicsEffect(shadow);
    // The dialog is its QObject parent and deletes it, so no pointer is kept.
    if (cut)
        new RoundedCut(dialog, parts.panel, 20 * adjScale);

    parts.titleBar = new QWidget(parts.panel);
    parts.titleBar->setObjectName(QStringLiteral("widget"));
    parts.titleBar->setGeometry(0, 0, titleWidth, 25);
    parts.titleBar->setAttribute(Qt::WA_StyledBackground);
    parts.titleBar->setStyleSheet(
        QStringLiteral("QWidget#widget{background-color:rgb(50,89,182);border-top-left-radius:%1px;}")
            .arg(20 * adjScale));

    parts.closeButton = new QPushButton(parts.panel);
    parts.closeButton->setObjectName(QStringLiteral("close_bt"));
    // The button starts where the title bar ends and is 30 wide: for a panel of 300, a titleWidth
    // of 270 brings it exactly to the right edge.
    parts.closeButton->setGeometry(titleWidth, 0, 30, 25);
    parts.closeButton->setIcon(QIcon(QStringLiteral(":/pic/close.png")));
    const int icon = int(10 * adjScale);
    parts.closeButton->setIconSize(QSize(icon, icon));
    parts.closeButton->setCursor(Qt::PointingHandCursor);
    parts.closeButton->setFocusPolicy(Qt::NoFocus);
    parts.closeButton->setStyleSheet(
        QStringLiteral(
            "QPushButton{background-color:rgb(50,89,182);border:none;border-top-right-radius:%1px;}")
            .arg(20 * adjScale));
    return parts;
}

QLabel *addTitleLabel(QWidget *titleBar)
{
    auto *title = new QLabel(titleBar);
    title->setObjectName(QStringLiteral("title_lab"));
    // Copied once from the bar, with no layout behind it: the label does not follow a later resize
    // of the bar.
    title->setGeometry(0, 0, titleBar->width(), titleBar->height());
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    title->setFont(QFont(QStringLiteral("微软雅黑"), 9));
    return title;
}

QLabel *addMessageLabel(QWidget *panel, int x, int y, int width, int height, const QString &family)
{
    auto *label = new QLabel(panel);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(x, y, width, height);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color:white;background-color:rgb(33,34,39);"));
    label->setFont(QFont(family, 9));
    return label;
}

QHBoxLayout *addButtonRow(QWidget *panel, int y, int height)
{
    auto *row = new QWidget(panel);
    // fitMessage finds the row by this name. Without it the message area is never resized.
    row->setObjectName(QStringLiteral("button_row"));
    row->setGeometry(0, y, panel->width(), height);
    row->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

void setMessageText(QLabel *label, const QString &text)
{
    if (!g_isChinese) {
        QFont font = label->font();
        // A font set in pixels reports a point size of -1 and is left as it is.
        if (font.pointSize() > 0) {
            font.setPointSize(int(font.pointSize() + adjFontScale));
            label->setFont(font);
        }
    }
    label->setText(text);
    // Text and wrapping are set before fitMessage, which measures the height of the wrapped text.
    label->setWordWrap(true);
    fitMessage(label);
}

void fitMessage(QLabel *label)
{
    QWidget *panel = label->parentWidget();
    auto *dialog = qobject_cast<QDialog *>(panel ? panel->parentWidget() : nullptr);
    QWidget *row = panel ? panel->findChild<QWidget *>(QStringLiteral("button_row"), Qt::FindDirectChildrenOnly)
                         : nullptr;
    if (!dialog || !row)
        return;
    // The designed height is the least: a short text stays centred in it as before.
    static const char kDesigned[] = "tl_designedHeight";
    // Stored on the first call, before any resize, so that a short text after a long one can bring
    // the label back to the designed height.
    if (!label->property(kDesigned).isValid())
        label->setProperty(kDesigned, label->height());
    const int designed = label->property(kDesigned).toInt();
    // With 60 designed and 140 needed, want is 140. If the screen offers 1000 and the dialog is
    // 220 high, 160 of that lies outside the label, so the limit is 840. The inner qMax keeps the
    // limit itself from falling below the designed height.
    int want = qMax(designed, label->heightForWidth(label->width()));
    // Never taller than the screen the dialog opens on (the rest of the dialog included).
    if (const QScreen *screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen())
        want = qMin(want, qMax(designed, screen->availableGeometry().height() - (dialog->height() - label->height())));
    // One signed difference moves everything: going from 60 to 140 adds 80 to the row's position
    // and to the heights of panel and dialog, and a later short text gives -80 and undoes it.
    const int delta = want - label->height();
    if (delta == 0)
        return;
    label->resize(label->width(), want);
    row->move(row->x(), row->y() + delta);
    panel->resize(panel->width(), panel->height() + delta);
    dialog->resize(dialog->width(), dialog->height() + delta);
}

QString commonButtonStyle(bool withFocus)
{
    const QString hover = withFocus ? QStringLiteral("QPushButton:hover,QPushButton:focus")
                                    : QStringLiteral("QPushButton:hover");
    return QStringLiteral("QPushButton{background-color:rgba(33, 34, 39, 1);color:white;border:1px solid "
                          "#555555;border-radius:%1px;}%2{background-color:rgb(50,89,182);}")
        .arg(10 * adjScale)
        .arg(hover);
}

QString highlightButtonStyle()
{
    return QStringLiteral("QPushButton{background-color:rgb(50,89,182);color:white;border:1px solid "
                          "#555555;border-radius:%1px;}")
        .arg(10 * adjScale);
}

void handleDrag(QDialog *dialog, QEvent *event, DragState &state)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton) {
            state.dragging = true;
            // The grip point inside the dialog: a press at 500, 300 with the dialog at 400, 250
            // stores 100, 50, and a move to 520, 310 puts the dialog at 420, 260.
            state.offset = e->globalPos() - dialog->pos();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        // The held button is checked as well, so a drag whose release never arrived here does not
        // go on with the button up.
        if (state.dragging && (e->buttons() & Qt::LeftButton))
            dialog->move(e->globalPos() - state.offset);
        break;
    }
    case QEvent::MouseButtonRelease:
        state.dragging = false;
        break;
    default:
        break;
    }
}

} // namespace DialogChrome
