/*
 * Builds and paints one channel row of the diagram: signal light, number, name, the mute, reverse
 * and gain group, and a link button below. The base makes the shared widgets in buildCommon; each
 * subclass then puts them into m_row in its own order and calls finishStyle, which sizes and
 * styles them. The chain's blocks share that row, and the strip supplies their style rules and
 * draws the line behind them. What the user does leaves as signals, whose kind and number are read
 * from the widgets' object names.
 */
#include "dsp/diagram/formdspdiagramstrip.h"

#include "app/appglobals.h"
#include "dsp/diagram/core/diagramlayout.h"
#include "shell/messagedialogs.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerDiagramResources()
{
    Q_INIT_RESOURCE(diagram);
}

void initDiagramResources()
{
    // The static makes the registration run once however many strips are built; the comma gives
    // the void call a value to initialise it with.
    static const bool once = (registerDiagramResources(), true);
    Q_UNUSED(once)
}

namespace {

int px(double v)
{
    // Truncates rather than rounds: 15 at a scale of 1.5 is 22.5 and gives 22.
    return int(v * newAdjScale);
}

QString g6(double v)
{
    // Keeps the fraction for the style sheets: 5 at a scale of 1.25 is written as 6.25.
    return QString::number(v, 'g', 6);
}

QFrame *hLine(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::HLine);
    f->setStyleSheet(QStringLiteral("color:#444444;"));
    return f;
}

QLabel *connector(QWidget *parent, const char *name, int w, int h)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // Only the width is scaled; the height is taken as real pixels.
    l->setFixedSize(px(w), h);
    l->setStyleSheet(QStringLiteral("border-top:1px solid #444444;\nbackground-color:transparent;"));
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const char *text)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    // No icon: a set icon size spares every layout and paint asking the style sheet for one.
    b->setIconSize(QSize(16, 16));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Every widget of the row: the background and no border, then the blocks' rules.
const char kRowRule[] = "* {background-color: rgba(33,34,39,1);\nborder:none;}";

} // namespace

// A fixed-width gap in the row that can carry a button. The button is positioned by the gap
// itself, so it follows wherever the layout puts the gap.
ChainGap::ChainGap()
    : QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum)
{}

void ChainGap::setGeometry(const QRect &rect)
{
    QSpacerItem::setGeometry(rect);
    placeAdd();
}

bool ChainGap::setWidth(int w)
{
    // The result tells the caller whether anything changed. changeSize does not lay out the row by
    // itself, so after true the row's layout has to be invalidated for the new width to show.
    if (sizeHint().width() == w)
        return false;
    changeSize(w, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    return true;
}

// Null detaches the button, which then stays where it was last placed.
void ChainGap::setAddButton(QPushButton *add)
{
    m_add = add;
    placeAdd();
}

void ChainGap::placeAdd()
{
    // Centred in the gap, as a layout centres a fixed-size widget.
    if (!m_add)
        return;
    // The gap's rectangle is in the coordinates of the widget that owns the layout, so the button
    // must be a child of that same widget. A gap at x 100, 45 wide, puts a 15 wide button at 100 +
    // 15 = 115.
    const QRect r = geometry();
    const QSize s = m_add->size();
    m_add->move(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2);
}

DiagramStripBase::DiagramStripBase(bool isInput, QWidget *parent)
    : QWidget(parent)
    , m_isInput(isInput)
{
    // Registered before any child gets a style sheet that loads a picture.
    initDiagramResources();
    setObjectName(isInput ? QStringLiteral("FormDspDiagramInput") : QStringLiteral("FormDspDiagramOutput"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("background-color: rgba(33,34,39,1);"));
}

// Called first by both subclass constructors, because finishStyle and the filling of the row use
// what is made here. The row's layout is left empty, as inputs and outputs order their widgets
// differently. Widgets parented to the strip here move under the upper widget when they are added
// to the row.
void DiagramStripBase::buildCommon()
{
    signalWidget = new QWidget(this);
    signalWidget->setObjectName(QStringLiteral("signalWidget"));
    auto *sl = new QHBoxLayout(signalWidget);
    sl->setSpacing(0);
    sl->setContentsMargins(0, 0, 0, 0);
    group_label = new QLabel(QStringLiteral("G16"), signalWidget);
    group_label->setObjectName(QStringLiteral("group_label"));
    group_label->setAlignment(Qt::AlignCenter);
    group_label->setStyleSheet(QStringLiteral("color:white;"));
    signal_bt = new QPushButton(signalWidget);
    signal_bt->setObjectName(QStringLiteral("signal_bt"));
    signal_bt->setIconSize(QSize(16, 16)); // drawn by its style sheet's image, no icon
    signal_bt->setFocusPolicy(Qt::NoFocus);
    signal_bt->setStyleSheet(
        QStringLiteral("image: url(:/pic/grey.png);\nbackground-color:transparent;\nborder:none;"));
    sl->addWidget(group_label);
    sl->addWidget(signal_bt);
    sl->addStretch();

    num_label = new QLabel(m_isInput ? QStringLiteral(" 1") : QStringLiteral("1"), this);
    num_label->setObjectName(QStringLiteral("num_label"));
    num_label->setAlignment(Qt::AlignCenter);
    num_label->setContextMenuPolicy(Qt::CustomContextMenu);
    name_le = new QLineEdit(QStringLiteral("name"), this);
    name_le->setObjectName(QStringLiteral("name_le"));
    name_le->setAlignment(Qt::AlignCenter);
    name_le->setFocusPolicy(Qt::ClickFocus);
    name_le->setContextMenuPolicy(Qt::CustomContextMenu);
    // The side without a border is the one that touches num_label: left on inputs, right on the
    // mirrored outputs. Otherwise a double line would show where they meet.
    name_le->setStyleSheet(
        m_isInput ? QStringLiteral("background-color:rgba(38, 37, 46, 1);border:1px solid #444444;"
                                   "border-left:none;color:white;")
                  : QStringLiteral("background-color:rgba(38, 37, 46, 1);border:1px solid #444444;"
                                   "border-right:none;color:white;"));
    label = connector(this, "label", 15, 1);
    addButton = new QPushButton(this);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setIconSize(QSize(16, 16)); // drawn by its style sheet's image, no icon
    addButton->setCursor(Qt::PointingHandCursor);
    addButton->setStyleSheet(
        QStringLiteral("background-color:transparent;\nimage: url(:/pic/add.png);\nborder:none;"));

    fix_widget = new QWidget(this);
    fix_widget->setObjectName(QStringLiteral("fix_widget"));
    // A row wider than its contents gives the spare width to Line_4 alone.
    fix_widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *fl = new QHBoxLayout(fix_widget);
    fl->setSpacing(0);
    fl->setContentsMargins(0, 0, 0, 0);
    mute_bt = button(fix_widget, "mute_bt", "MUTE");
    reverse_bt = button(fix_widget, "reverse_bt", "180°");
    gain_bt = button(fix_widget, "gain_bt", "GAIN");
    Line_3 = hLine(fix_widget, "Line_3");
    Line = hLine(fix_widget, "Line");
    for (QWidget *w :
         {static_cast<QWidget *>(mute_bt), static_cast<QWidget *>(Line_3), static_cast<QWidget *>(reverse_bt),
          static_cast<QWidget *>(Line), static_cast<QWidget *>(gain_bt)})
        fl->addWidget(w);
    Line_4 = hLine(this, "Line_4");
    // Keeps a short piece of line when the row has no spare width to give.
    Line_4->setMinimumWidth(px(15));

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto *bl = new QHBoxLayout(widget);
    bl->setSpacing(0);
    bl->setContentsMargins(0, 0, 0, 0);
    auto *line5 = new QFrame(widget);
    line5->setObjectName(QStringLiteral("Line_5"));
    // A fixed indent that holds the link button away from the row's end.
    line5->setFixedWidth(px(77));
    link_bt = new QPushButton(widget);
    link_bt->setObjectName(QStringLiteral("link_bt"));
    link_bt->setIconSize(QSize(16, 16)); // drawn by its style sheet's image, no icon
    link_bt->setCursor(Qt::PointingHandCursor);
    link_bt->setFocusPolicy(Qt::StrongFocus);
    bl->addWidget(line5);
    bl->addWidget(link_bt);
    bl->addStretch();
    widget->setFixedHeight(px(20));

    auto *upper = new QWidget(this);
    m_upper = upper;
    upper->setObjectName(QStringLiteral("horizontalWidget"));
    // Set before any child is polished: a sheet read once is kept until the row is polished.
    m_chainRules = chainRules();
    upper->setStyleSheet(QLatin1String(kRowRule) + m_chainRules);
    // The filter catches the upper widget's paint events, which is how the chain line gets drawn
    // without a subclass for it.
    upper->installEventFilter(this);
    m_row = new QHBoxLayout(upper);
    m_row->setSpacing(0);
    m_row->setContentsMargins(0, 0, 0, 0);
    auto *v = new QVBoxLayout(this);
    v->setSpacing(0);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(upper);
    v->addWidget(widget);

    connect(name_le, &QLineEdit::textEdited, this, &DiagramStripBase::on_name_le_textEdited);
    connect(link_bt, &QPushButton::clicked, this, &DiagramStripBase::on_link_bt_clicked);
    name_le->installEventFilter(this);
}

// Runs once buildCommon has made the widgets. Only sizes, fonts and sheets are set here, all taken
// from the scale at the time of the call.
void DiagramStripBase::finishStyle()
{
    const QString pad = g6(5 * newAdjScale);
    const QString style =
        m_isInput
            ? QStringLiteral(
                  "QPushButton {background-color:rgba(27,28,33, 1);border:1px solid #444444;color:white;"
                  "padding-left:%1px;padding-right:%1px;}QPushButton:hover {padding-left:%1px;"
                  "padding-right:%1px;background-color: rgba(38, 37, 46, 0.8);color: white;}")
            : QStringLiteral("QPushButton {background-color: rgba(27,28,33, 1);border:1px solid #444444;"
                             "color:white;padding-left:%1px;padding-right:%1px;}QPushButton:hover "
                             "{padding-left:%1px;padding-right:%1px;background-color: rgba(27,28,33, 0.8);"
                             "color: white;}");
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(qMax(1, int(11 * newAdjFontScale)));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(font.pointSize());
    for (QPushButton *b : {mute_bt, reverse_bt, gain_bt}) {
        b->setStyleSheet(style.arg(pad));
        b->setFixedHeight(px(35));
        b->setFont(b == reverse_bt ? arial : font);
        // Comes last in the loop: the size hint depends on the sheet's padding, the height and the
        // font set just above.
        b->resize(b->sizeHint());
    }
    for (QWidget *w : {static_cast<QWidget *>(num_label), static_cast<QWidget *>(name_le),
                       static_cast<QWidget *>(group_label)})
        w->setFont(font);
    Line_3->setFixedSize(px(10), 1);
    Line->setFixedSize(px(10), 1);
    signal_bt->setFixedSize(px(15), px(15));
    group_label->setFixedWidth(px(40));
    // At scale 1 the label's 40 and the light's 15 fill 55 of these 60 pixels; the stretch added
    // in buildCommon takes the other 5.
    signalWidget->setFixedSize(px(60), px(35));
    num_label->setFixedSize(px(50), px(30));
    const QString radius = g6(15 * newAdjScale);
    num_label->setStyleSheet(
        m_isInput ? QStringLiteral("background-color:rgba(27,28,33, 1);border-top-left-radius:%1px; "
                                   "border-bottom-left-radius:%1px;border:1px solid #444444;color:white;")
                        .arg(radius)
                  : QStringLiteral("background-color: rgba(27,28,33, 1);border-top-right-radius:%1px; "
                                   "border-bottom-right-radius:%1px;border:1px solid #444444;color:white")
                        .arg(radius));
    name_le->setFixedSize(px(200), px(30));
    addButton->setFixedSize(px(15), px(15));
    label->setFixedSize(px(15), 1);
    // The link button has no sheet yet, so this call gets past the early return in setLinked and
    // gives the button its first picture and size.
    setLinked(false);
    // A strip made after a language change reads like the ones that saw the change.
    retranslate();
}

void DiagramStripBase::retranslate()
{
    // New texts change the width the buttons need; minStripWidth measures them again when it is
    // next asked.
    mute_bt->setText(tr("静音"));
    reverse_bt->setText(tr("反向"));
    gain_bt->setText(tr("增益"));
}

bool DiagramStripBase::event(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        retranslate();
    return QWidget::event(e);
}

bool DiagramStripBase::kindEditable() const
{
    // The kind is the part of the object name before the first colon, so "USB:3" is of kind USB. A
    // name without a colon is compared whole, which leaves the initial "name_le" editable. AEC and
    // AutoMixer are barred on input strips only.
    const QString kind = name_le->objectName().section(QLatin1Char(':'), 0, 0);
    if (kind == QLatin1String("USB") || kind == QLatin1String("Default"))
        return false;
    return !(m_isInput && (kind == QLatin1String("AEC") || kind == QLatin1String("AutoMixer")));
}

// The blocks' looks, one rule per kind and one for a bypassed block, for the rows' style sheets.
const QString &DiagramStripBase::chainRules()
{
    // One set of rules is shared by the strips and rebuilt only when the scale differs from the
    // one it was made for. The starting value of -1 forces the first build.
    static double scale = -1.0;
    static QString rules;
    if (scale != newAdjScale) {
        scale = newAdjScale;
        rules.clear();
        const auto rule = [](const QString &kind, const QString &look, bool bypass) {
            QString r = DiagramNames::blockStyle(kind, bypass, newAdjScale);
            const QString type = QStringLiteral("QPushButton");
            // Narrows the rule to buttons whose blockLook property matches: a rule starting
            // "QPushButton {" for EQ becomes "QPushButton[blockLook="EQ"] {". Without this, the
            // rules of all kinds would apply to every button in the row. Text that starts
            // otherwise is left as it is.
            if (r.startsWith(type))
                r.insert(type.size(), QStringLiteral("[blockLook=\"%1\"]").arg(look));
            return r;
        };
        for (const char *kind : {"NOISEGATE", "EQ", "HPF", "LPF", "DELAY", "FBE", "COMPRESS", "LIMIT", "FIR",
                                 "SIGNALGEN", "EXPAND", "CHAEC", "DUCKER"})
            rules += rule(QLatin1String(kind), QLatin1String(kind), false);
        // A single rule serves bypassed blocks of every kind, built from the bypassed look of
        // LIMIT.
        rules += rule(QStringLiteral("LIMIT"), QStringLiteral("bypass"), true);
    }
    return rules;
}

void DiagramStripBase::setChainRules(const QString &rules)
{
    // Setting a sheet makes Qt style the whole row again, blocks included, so an unchanged one is
    // skipped.
    if (rules == m_chainRules)
        return;
    m_chainRules = rules;
    m_upper->setStyleSheet(QLatin1String(kRowRule) + rules);
}

// The distance from the strip's fixed end to where the chain begins. It reads positions given by
// the layout, so it is only right once the row has been laid out. The widgets sit under the upper
// widget, hence mapTo and not pos.
int DiagramStripBase::chainOffset() const
{
    // Inputs start at the left, so this is the right edge of the name: 60 + 50 + 200 = 310 at
    // scale 1.
    if (m_isInput)
        return name_le->mapTo(this, QPoint(name_le->width(), 0)).x();
    // Outputs start at the right and have fix_widget before the blocks, so this measures from the
    // strip's right edge back to that group's left edge.
    return width() - fix_widget->mapTo(this, QPoint(0, 0)).x();
}

void DiagramStripBase::setChainLine(QWidget *lastBlock, bool shown)
{
    // Without a last block there is no line, whatever the caller asked for. The block's position
    // is not stored: it is read at each paint, so a block that only moves needs no new call.
    shown = shown && lastBlock;
    if (m_lineEnd == lastBlock && m_lineShown == shown)
        return;
    m_lineEnd = lastBlock;
    m_lineShown = shown;
    m_upper->update();
}

// Between blocks the chain is one line (a widget per gap cost as much as a block): drawn under
// the blocks, which cover it, from the strip's fixed end to the far side of the last block.
void DiagramStripBase::paintChainLine()
{
    if (!m_lineShown || !m_lineEnd || m_lineEnd->isHidden())
        return;
    const QWidget *anchor = m_isInput ? static_cast<QWidget *>(name_le) : fix_widget;
    const QRect a = anchor->geometry();
    const QRect e = m_lineEnd->geometry();
    // The side is chosen by where the block really lies, not by the strip's kind. QRect::right is
    // the last pixel inside, hence the + 1. With the name ending at pixel 309 and the last block
    // covering 400 to 479, the line runs from 310 up to 480; on an output with fix_widget at 700
    // and the last block at 300, it runs from 300 up to 700.
    const int from = e.left() > a.left() ? a.right() + 1 : e.left();
    const int to = e.left() > a.left() ? e.right() + 1 : a.left();
    if (to <= from)
        return;
    QPainter p(m_upper);
    // One pixel high at mid-height: a row 35 high puts it at y 17.
    p.fillRect(QRect(from, (m_upper->height() - 1) / 2, to - from, 1), QColor(0x55, 0x55, 0x55));
}

bool DiagramStripBase::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_upper) {
        // Qt has filled the background before it sends this event and paints the children after
        // it, so the line lies over the one and under the other. Returning false lets the event go
        // on.
        if (e->type() == QEvent::Paint)
            paintChainLine();
        return false;
    }
    if (watched != name_le)
        return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Gaining and losing the focus share one signal, told apart by its first argument. Names
        // that may not be edited send nothing.
        if (kindEditable())
            emit signals_hasFocus(e->type() == QEvent::FocusIn, name_le->objectName(), name_le->text());
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Enter ends the edit by giving up the focus; the FocusOut that follows is what sends the
        // final text.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && kindEditable())
            name_le->clearFocus();
        break;
    }
    case QEvent::MouseButtonPress:
        // A right click ends an edit in the same way; the press itself still reaches the field.
        if (static_cast<QMouseEvent *>(e)->button() == Qt::RightButton)
            name_le->clearFocus();
        break;
    default:
        break;
    }
    return false;
}

// Returns the message for the first rule broken, or an empty string for a valid name. Characters
// are checked before length, so a long name with a bad character reports the character.
QString DiagramStripBase::nameError(const QString &name)
{
    if (name.isEmpty())
        return tr("设置失败,名字不能为空");
    for (const QChar c : name) {
        // Letters of any script pass, Chinese included. The test sees one UTF-16 unit at a time,
        // so a character stored as two units, such as an emoji, is refused.
        const bool ok = (c.isLetterOrNumber() && c.isPrint()) || c == QLatin1Char(' ') ||
                        c == QLatin1Char('-') || c == QLatin1Char('_');
        if (!ok)
            return tr("设置失败,名字不能有特殊字符");
    }
    // A name of 30 units passes and one of 31 does not.
    if (name.size() > 30)
        return tr("设置失败,名字不能太长");
    return QString();
}

void DiagramStripBase::on_name_le_textEdited(QString name)
{
    // Sent on every keystroke, also with an empty text, so that a message shown for an earlier
    // mistake can be taken down. Names set from code do not come here, since textEdited reports
    // only the user's edits.
    emit signals_errorText(nameError(name));
}

void DiagramStripBase::on_link_bt_clicked()
{
    if (!showConfirmDialog(this, isLinked ? tr("是否取消链接？") : tr("是否确定链接？")))
        return;
    // The channel number is the second part of the button's object name: a name ending in ":3"
    // asks to link 3 with 4. The third argument is 0 for inputs and 1 for outputs, the last is the
    // state wanted. isLinked stays as it is here; setLinked changes it.
    const int n = DiagramStripBase::link_bt->objectName().section(QLatin1Char(':'), 1, 1).toInt();
    emit signals_link(n, n + 1, m_isInput ? 0 : 1, !isLinked);
}

void DiagramStripBase::setLinked(bool linked)
{
    // A sheet set again is read and its pictures loaded again: every redraw asks.
    if (linked == isLinked && !link_bt->styleSheet().isEmpty())
        return;
    isLinked = linked;
    if (linked) {
        link_bt->setFixedSize(px(20), px(20));
        link_bt->setStyleSheet(
            QStringLiteral("QPushButton {image: url(:/pic/isLink.png);border:none;}"
                           "QPushButton:hover {image: url(:/pic/isLink_hover.png);border:none;}"));
    } else {
        link_bt->setFixedSize(px(15), px(15));
        link_bt->setStyleSheet(
            QStringLiteral("QPushButton {image: url(:/pic/unLink.png);border:none;}"
                           "QPushButton:hover {image: url(:/pic/unLink_hover.png);border:none;}"));
    }
}

QBoxLayout *DiagramStripBase::rowLayout() const
{
    return m_row;
}

int DiagramStripBase::minStripWidth()
{
    // Sized by hand because the measure may be asked for before the layout has run, or after a
    // language change.
    for (QPushButton *b : {mute_bt, reverse_bt, gain_bt})
        b->resize(b->sizeHint());
    fix_widget->resize(fix_widget->sizeHint());
    // The width of the strip without any blocks; the chain's width is added by the callers. At
    // scale 1 an input strip comes to 60 + 50 + 200 + 30 = 340 plus the width of fix_widget.
    return int(signalWidget->width() + num_label->width() + name_le->width() + fix_widget->width() +
               (m_isInput ? 30 : 15) * newAdjScale);
}

int DiagramStripBase::signalWidgetWidth() const
{
    return signalWidget->width();
}

int DiagramStripBase::bottomBarHeight() const
{
    // One scaled pixel less than the link bar: 19 at scale 1, and 30 - 1.5 cut to 28 at scale 1.5.
    return int(widget->height() - newAdjScale);
}

FormDspDiagramInput::FormDspDiagramInput(QWidget *parent)
    : DiagramStripBase(true, parent)
{
    buildCommon();
    ctrl_widget = new QWidget(this);
    ctrl_widget->setObjectName(QStringLiteral("ctrl_widget"));
    ctrl_widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *cl = new QHBoxLayout(ctrl_widget);
    cl->setSpacing(0);
    cl->setContentsMargins(0, 0, 0, 0);
    ctrl_bt = button(ctrl_widget, "ctrl_bt", "AEC");
    label_2 = connector(ctrl_widget, "label_2", 15, 3);
    agc_bt = button(ctrl_widget, "agc_bt", "AGC");
    label_3 = connector(ctrl_widget, "label_3", 15, 3);
    ans_bt = button(ctrl_widget, "ans_bt", "ANS");
    label_4 = connector(ctrl_widget, "label_4", 15, 3);
    for (QWidget *w :
         {static_cast<QWidget *>(ctrl_bt), static_cast<QWidget *>(label_2), static_cast<QWidget *>(agc_bt),
          static_cast<QWidget *>(label_3), static_cast<QWidget *>(ans_bt), static_cast<QWidget *>(label_4)})
        cl->addWidget(w);
    for (QPushButton *b : {ctrl_bt, agc_bt, ans_bt}) {
        b->setFixedHeight(px(35));
        // Only ctrl_bt reports a context menu request of its own; on the other two Qt leaves it to
        // the parent widget.
        b->setContextMenuPolicy(b == ctrl_bt ? Qt::CustomContextMenu : Qt::NoContextMenu);
    }
    // signalWidget, num_label, name_le, label, ctrl_widget, addButton, fix_widget, Line_4: blocks
    // go in after name_le.
    for (QWidget *w : {signalWidget, static_cast<QWidget *>(num_label), static_cast<QWidget *>(name_le),
                       static_cast<QWidget *>(label), ctrl_widget, static_cast<QWidget *>(addButton),
                       fix_widget, static_cast<QWidget *>(Line_4)})
        m_row->addWidget(w);
    // Has to precede the loop below, which copies the font that mute_bt receives here.
    finishStyle();
    // The node's buttons read as its blocks do.
    for (QPushButton *b : {ctrl_bt, agc_bt, ans_bt})
        b->setFont(mute_bt->font());
    // An ordinary channel has no node buttons; showNodeButtons brings them up when a row needs
    // them.
    ctrl_widget->hide();
    // The 35 of the buttons plus the 20 of the link bar below them.
    setFixedHeight(px(55));
}

void FormDspDiagramInput::showNodeButtons(bool visible, const QString &text, bool withAgcAns)
{
    // Text, sheets and the choice of buttons are set even when visible is false, because the width
    // of a node is measured that way: this call first, then ctrlWidgetWidth.
    ctrl_widget->setVisible(visible);
    const QString style =
        QStringLiteral("QPushButton{background-color:rgb(113,148,219);color:white;border:1px "
                       "solid #999999;padding-left:%1px;padding-right:%1px;}")
            .arg(g6(5 * newAdjScale));
    // Hidden buttons drop out of the layout's size hint, so a node without AGC and ANS measures
    // narrower. label_2 is not touched, as it is the connector that follows ctrl_bt in both cases.
    for (QWidget *w : {static_cast<QWidget *>(agc_bt), static_cast<QWidget *>(ans_bt),
                       static_cast<QWidget *>(label_3), static_cast<QWidget *>(label_4)})
        w->setVisible(withAgcAns);
    const auto restyle = [&style](QPushButton *b) {
        // The sheet differs only when the scale has changed, so most calls avoid parsing it again.
        if (b->styleSheet() != style)
            b->setStyleSheet(style);
    };
    if (withAgcAns) {
        restyle(agc_bt);
        restyle(ans_bt);
    }
    if (ctrl_bt->text() != text)
        ctrl_bt->setText(text);
    restyle(ctrl_bt);
    if (visible)
        ctrl_bt->resize(ctrl_bt->sizeHint());
}

int FormDspDiagramInput::ctrlWidgetWidth()
{
    for (QPushButton *b : {ctrl_bt, agc_bt, ans_bt})
        b->resize(b->sizeHint());
    // No layout sizes the widget while it is hidden, so it takes its hint here. The result
    // reflects the text and buttons of the last showNodeButtons call.
    ctrl_widget->resize(ctrl_widget->sizeHint());
    return ctrl_widget->width();
}

FormDspDiagramOutput::FormDspDiagramOutput(QWidget *parent)
    : DiagramStripBase(false, parent)
{
    buildCommon();
    // Line_4 takes up the spare width at the far end, which keeps the rest of the row against its
    // fixed right end.
    Line_4->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The output column runs right to left: the same logical order as an input strip, mirrored.
    // Blocks go in after fix_widget.
    setLayoutDirection(Qt::RightToLeft);
    // Unlike on an input strip, fix_widget comes straight after the name and before the blocks,
    // which is why chainOffset and the chain line take it as the start of an output chain.
    for (QWidget *w :
         {signalWidget, static_cast<QWidget *>(num_label), static_cast<QWidget *>(name_le), fix_widget,
          static_cast<QWidget *>(label), static_cast<QWidget *>(addButton), static_cast<QWidget *>(Line_4)})
        m_row->addWidget(w);
    finishStyle();
    setFixedHeight(px(55));
}
