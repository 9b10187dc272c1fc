// The matrix page's widgets: made once, on the first draw, and drawn from the configuration.

#include "dspmatrixform.h"

#include "core/appmode.h"
#include "core/devmodellists.h"
#include "dsp/mixer/core/mixerchannels.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/matrixnodedata.h"
#include "matrixlooks.h"
#include "shell/widgethelpers.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using MatrixRules::kCols;
using MatrixRules::kRows;
using namespace MatrixLooks;

namespace {

// A new style sheet costs a parse and a re-polish: a redraw of the whole window only pays for
// the crosspoints that changed.
void setLook(QPushButton *bt, const char *look)
{
    // QLatin1String only wraps the literal, so an unchanged crosspoint costs one text comparison;
    // the look becomes a QString just when it differs.
    const QLatin1String want(look);
    if (bt->styleSheet() != want)
        bt->setStyleSheet(want);
}

// setText() drops the selection and the undo history and moves the cursor to the end even when the
// text is the same, so equal text is left alone.
void setTextIfChanged(QLineEdit *le, const QString &text)
{
    if (le->text() != text)
        le->setText(text);
}

// A name too wide for a narrow column header goes on several lines, broken after its '-' or
// spaces, each line elided when still too wide.
QString fitHeader(const QString &name, const QFontMetrics &fm, int width)
{
    // The width is in pixels of the given font: a name that fits stays on one line even when it
    // holds a '-' or a space.
    if (fm.horizontalAdvance(name) <= width)
        return name;
    QStringList lines;
    QString line;
    for (const QChar ch : name) {
        line += ch;
        // The break character joins the line before the cut: "USB-Out-12" gives "USB-", "Out-" and
        // "12", while a space at the cut is trimmed away.
        if (ch == QLatin1Char('-') || ch == QLatin1Char(' ')) {
            lines << line.trimmed();
            line.clear();
        }
    }
    // What follows the last break; a name ending in '-' leaves this empty and gets no blank last
    // line.
    if (!line.isEmpty())
        lines << line;
    // Lines are elided one by one, so a long word loses its end while the short ones stay whole.
    // The number of lines is not limited here.
    for (QString &l : lines)
        l = fm.elidedText(l, Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// draw() calls this once, behind m_built. The widgets are a fixed pool of kCols headers, kRows
// rows and kRows x kCols cells that stand for positions in the scrolled window, not for channels;
// the refresh methods later put names, states and object names on them. The vectors are filled in
// position order because those methods index them by row and column.
void DspMatrixForm::build()
{
    const QFont headFont(QStringLiteral("微软雅黑"), int(newAdjFontScale * 12));
    const QString headLook = QStringLiteral("QPushButton{border-radius:0px;border:1px solid #444444;}");
    // The scaled size is truncated, and QFont replaces a size of 0 by its default: at a scale of
    // 0.1, 0.9 would become 0, so qMax holds it at 1.
    const QFont labelFont(QStringLiteral("微软雅黑"), qMax(1, int(newAdjFontScale * 9)));
    // The gain-share boxes: a light frame on the dark page, filled blue when shared.
    const QString shareCheckLook =
        QStringLiteral("QCheckBox::indicator{width:%1px;height:%1px;border:1px solid #A0A0A0;"
                       "background-color:rgb(27,28,33);}"
                       "QCheckBox::indicator:hover{border:1px solid #FFFFFF;}"
                       "QCheckBox::indicator:checked{border:1px solid #A0A0A0;background-color:#3f51b5;}"
                       "QCheckBox::indicator:checked:hover{border:1px solid #FFFFFF;}")
            .arg(qMax(10, scaled(14)));
    auto *sendLayout = new QHBoxLayout(m_sendWidget);
    // This gap and the 50 px box width repeat the grid's spacing and cell width, so header c
    // stands over cell column c. Change them together.
    sendLayout->setSpacing(scaled(10));
    sendLayout->setContentsMargins(0, 0, 0, 0);
    for (int c = 0; c < kCols; ++c) {
        SendColumn col;
        // Made where the layout puts it: a move would restyle the header again.
        col.box = new QWidget(m_sendWidget);
        col.box->setFixedWidth(scaled(50));
        auto *v = new QVBoxLayout(col.box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(scaled(4));
        col.set0 = new QPushButton(tr("Set 0"), col.box);
        col.set0->setFont(QFont(QStringLiteral("微软雅黑"), qMax(1, int(newAdjFontScale * 10))));
        // Its own look, without the window's button padding: the text keeps the whole button.
        col.set0->setStyleSheet(
            QStringLiteral("QPushButton{border-radius:0px;background-color:rgba(27,28,33,1);border:1px solid "
                           "#444444;color:white;padding:0px;}"
                           "QPushButton:hover{background-color:rgba(38,37,46,0.8);}"));
        col.set0->setFixedSize(scaled(46), scaled(24));
        col.set0->setCursor(Qt::PointingHandCursor);
        col.set0->setToolTip(tr("置0"));
        col.shareLabel = new QLabel(tr("增益共享"), col.box);
        col.shareLabel->setObjectName(QStringLiteral("shareLabel:%1").arg(c));
        col.shareLabel->setFont(labelFont);
        col.shareLabel->setAlignment(Qt::AlignCenter);
        col.shareLabel->setWordWrap(true);
        col.shareLabel->setFixedWidth(scaled(50));
        col.check = new QCheckBox(col.box);
        col.check->setCursor(Qt::PointingHandCursor);
        col.check->setStyleSheet(shareCheckLook);
        col.lamp = new QPushButton(col.box);
        // Numbered by position for now; refreshSendList() puts the output number in, except for
        // the models in list 11, which keep the position.
        col.lamp->setObjectName(QStringLiteral("output:signal:%1").arg(c));
        col.lamp->setFixedSize(scaled(15), scaled(15));
        col.lamp->setStyleSheet(QLatin1String(kLampOff));
        // The lamps and names only show: Tab passes them by.
        col.lamp->setFocusPolicy(Qt::NoFocus);
        col.name = new QPushButton(col.box);
        col.name->setFocusPolicy(Qt::NoFocus);
        col.name->setFont(headFont);
        col.name->setText(tr("输出") + QString::number(c));
        col.name->setStyleSheet(headLook);
        col.name->setFixedSize(scaled(50), scaled(150));
        // The stretch on top pushes the widgets down, so hiding "Set 0" on a version without gains
        // does not move the ones below it.
        v->addStretch(1);
        v->addWidget(col.set0, 0, Qt::AlignHCenter);
        v->addWidget(col.shareLabel, 0, Qt::AlignHCenter);
        v->addWidget(col.check, 0, Qt::AlignHCenter);
        v->addWidget(col.lamp, 0, Qt::AlignHCenter);
        v->addWidget(col.name, 0, Qt::AlignHCenter);
        // One slot serves all columns. refreshSendList() writes the output number into the
        // sender's object name, so scrolling needs no reconnecting.
        connect(col.set0, &QPushButton::clicked, this, &DspMatrixForm::on_set0Bt_clicked);
        // setChecked() does not emit clicked(), so refreshSendList() and setGainShareCheck() can
        // set the box without setting off a change.
        connect(col.check, &QCheckBox::clicked, this, &DspMatrixForm::on_gainShare_clicked);
        sendLayout->addWidget(col.box);
        m_sendColumns << col;
    }
    sendLayout->addStretch(1);

    auto *recvLayout = new QVBoxLayout(m_recvWidget);
    recvLayout->setSpacing(scaled(10));
    recvLayout->setContentsMargins(0, 0, 0, 0);
    for (int r = 0; r < kRows; ++r) {
        RecvRow row;
        row.box = new QWidget(m_recvWidget);
        // Height 35 and the row spacing of 10 repeat the cells' height and the grid's vertical
        // spacing, which keeps row r level with its cells.
        row.box->setFixedSize(scaled(210), scaled(35));
        auto *h = new QHBoxLayout(row.box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(scaled(5));
        row.name = new QPushButton(row.box);
        row.name->setFocusPolicy(Qt::NoFocus);
        row.name->setFont(headFont);
        row.name->setText(tr("输入") + QString::number(r));
        row.name->setStyleSheet(headLook);
        row.name->setFixedSize(scaled(180), scaled(35));
        row.lamp = new QPushButton(row.box);
        row.lamp->setObjectName(QStringLiteral("input:signal:%1").arg(r));
        row.lamp->setFixedSize(scaled(15), scaled(15));
        row.lamp->setStyleSheet(QLatin1String(kLampOff));
        row.lamp->setFocusPolicy(Qt::NoFocus);
        h->addWidget(row.name);
        h->addWidget(row.lamp);
        recvLayout->addWidget(row.box);
        m_recvRows << row;
    }
    recvLayout->addStretch(1);

    m_gridArea->installEventFilter(this);
    auto *container = new QWidget(m_gridArea);
    container->resize(m_gridArea->size());
    auto *grid = new QGridLayout(container);
    grid->setContentsMargins(0, 0, 0, 0);
    const QFont cellFont(QStringLiteral("微软雅黑"), int(newAdjFontScale * 10));
    // The gains are digits only: a Latin face, whose short line keeps them whole in the low edit
    // (the CJK face's tall line pushes them below its edge).
    const QFont gainFont(QStringLiteral("Arial"), int(newAdjFontScale * 10));
    // The rows must exist before the loop appends to m_crossButtons[r] and m_crossEdits[r].
    m_crossButtons.resize(kRows);
    m_crossEdits.resize(kRows);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            auto *cell = new QWidget(container);
            cell->setFixedSize(scaled(50), scaled(35));
            auto *v = new QVBoxLayout(cell);
            v->setSpacing(0);
            v->setContentsMargins(0, 0, 0, 0);
            v->setAlignment(Qt::AlignHCenter);
            auto *bt = new QPushButton(cell);
            // The gain below takes 3 px of the button's height: its digits need them.
            bt->setFixedSize(scaled(50), scaled(17));
            bt->setStyleSheet(QLatin1String(kOffLook));
            bt->setCursor(Qt::PointingHandCursor);
            bt->setFont(cellFont);
            // Without tracking, a button gets mouse moves only while pressed; with it, the event
            // filter also sees plain hovering.
            bt->setMouseTracking(true);
            bt->installEventFilter(this);
            connect(bt, &QPushButton::clicked, this, &DspMatrixForm::on_matrixButton_clicked);
            auto *le = new QLineEdit(cell);
            le->setReadOnly(true);
            // The height is the remainder, 35 - 17 = 18 at scale 1, so button and edit fill the
            // cell exactly however scaled() rounds.
            le->setFixedSize(scaled(50), scaled(35) - scaled(17));
            le->setStyleSheet(
                QStringLiteral("QLineEdit{border: 1px solid #444444;border-radius:0px;;border-top:none;}"));
            le->setText(QStringLiteral("0"));
            le->setAlignment(Qt::AlignCenter);
            le->setCursor(Qt::PointingHandCursor);
            le->setFont(gainFont);
            // A QLineEdit has no clicked signal, so the form watches the gain's mouse events
            // through its filter.
            le->installEventFilter(this);
            v->addWidget(bt);
            v->addWidget(le);
            grid->addWidget(cell, r, c);
            m_crossButtons[r] << bt;
            m_crossEdits[r] << le;
        }
    }
    // The two spacers, one column and one row past the last cell, take up the spare room and keep
    // the cells packed at the top left.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, kCols);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), kRows, 0);
    grid->setHorizontalSpacing(scaled(10)); // cells as wide as the headers above them
    grid->setVerticalSpacing(scaled(10));
    // No layout holds the container, and a child added to a visible parent stays hidden until it
    // is shown.
    container->show();
    // Widgets made later stack above their older siblings, so the spin box is lifted again after
    // the cells are made.
    m_spin->raise();
    // Set once the vectors are full: the refresh methods index them only behind this flag.
    m_built = true;
    retranslate(); // the new headers' labels, sized for their text
}

// Redraws the whole page. The three buttons are shown first and refreshMartix() comes last, since
// it hides the reset button again when the version has no matrix gains.
void DspMatrixForm::draw()
{
    m_clearBt->show();
    m_resetBt->show();
    m_gainShareBt->show();
    if (!m_built)
        build();
    // Only the channel counts and the need for scroll bars are read from this window; the
    // refreshes below ask window() for the scrolled one.
    const MatrixRules::Window w = MatrixRules::Window::of(m_dspData, 0, 0);
    m_verScrollBar->setVisible(w.verShown());
    m_horScrollBar->setVisible(w.horShown());
    m_jumpInLe->setPlaceholderText(QStringLiteral("1-%1").arg(w.nIn));
    m_jumpOutLe->setPlaceholderText(QStringLiteral("1-%1").arg(w.nOut));
    // A jump field goes with its scroll bar: where all channels fit, there is nowhere to jump to.
    m_jumpInLe->setVisible(w.verShown());
    m_jumpInLab->setVisible(w.verShown());
    m_jumpOutLe->setVisible(w.horShown());
    m_jumpOutLab->setVisible(w.horShown());
    refreshRecvList();
    refreshSendList();
    refreshMartix();
}

// Side 0 turns the overall input index into a kind and a number within that kind. Analog and
// network inputs take their name from a list by that local number, the other kinds get a made-up
// one; an unlisted kind gives an empty name.
QString DspMatrixForm::inputName(int i) const
{
    const MixerChannels::Slot slot = MixerChannels::Side(m_dspData, 0).slot(i);
    switch (slot.kind) {
    case MixerChannels::Kind::Analog:
        // A list too short for the slot falls back to the overall number counted from 1, so input
        // 4 shows as "5".
        return names(0).value(slot.local, QString::number(i + 1));
    case MixerChannels::Kind::Network:
        return names(1).value(slot.local, QString::number(i + 1));
    case MixerChannels::Kind::Usb:
        return QStringLiteral("USB-In-%1").arg(slot.local + 1);
    case MixerChannels::Kind::AutoMixer:
        return QStringLiteral("autoMixer%1").arg(slot.local + 1);
    case MixerChannels::Kind::Aec:
        return QStringLiteral("aec%1").arg(slot.local + 1);
    default:
        return QString();
    }
}

// The output twin of inputName(), with side 1 and name lists 2 and 3. Outputs have no AutoMixer or
// Aec case, so such a slot would give an empty name.
QString DspMatrixForm::outputName(int o) const
{
    const MixerChannels::Slot slot = MixerChannels::Side(m_dspData, 1).slot(o);
    switch (slot.kind) {
    case MixerChannels::Kind::Analog:
        return names(2).value(slot.local, QString::number(o + 1));
    case MixerChannels::Kind::Network:
        return names(3).value(slot.local, QString::number(o + 1));
    case MixerChannels::Kind::Usb:
        return QStringLiteral("USB-Out-%1").arg(slot.local + 1);
    default:
        return QString();
    }
}

void DspMatrixForm::refreshRecvList()
{
    // The full refreshes share this test: they need the data, the built widgets and a current
    // draw. Offline that is enough; online the device must be held as well.
    if (!m_dspData || !m_built || !m_draw.current() || (online() && !deviceHeld()))
        return;
    const MatrixRules::Window w = window();
    // For the models in list 11 a lamp belongs to its position. Scrolled down by 16, row 2 then
    // keeps "input:signal:2", where other models get "input:signal:18".
    const bool fixedLamps = DevModelLists::contains(11, modelText());
    for (int r = 0; r < kRows; ++r) {
        const RecvRow &row = m_recvRows.at(r);
        const int i = w.v + r;
        // Renamed before the range check, so a row about to be hidden does not keep the name of
        // the input it showed before.
        if (!fixedLamps)
            row.lamp->setObjectName(QStringLiteral("input:signal:%1").arg(i));
        row.box->setVisible(i < w.nIn);
        if (i >= w.nIn)
            continue;
        row.name->setText(inputName(i));
        // Also wipes any other look the header had been given since the last refresh.
        row.name->setStyleSheet(QLatin1String(kNeutral));
    }
}

void DspMatrixForm::refreshSendList()
{
    if (!m_dspData || !m_built || !m_draw.current() || (online() && !deviceHeld()))
        return;
    const MatrixRules::Window w = window();
    const bool gains = hasMatrixGains(versionText());
    const bool fixedLamps = DevModelLists::contains(11, modelText());
    for (int c = 0; c < kCols; ++c) {
        const SendColumn &col = m_sendColumns.at(c);
        const int o = w.h + c;
        col.box->setVisible(o < w.nOut);
        if (o >= w.nOut)
            continue;
        // Without a matrix the box is drawn unchecked.
        col.check->setChecked(m_matrix && m_matrix->modeAt(o));
        col.check->setObjectName(QStringLiteral("checkBox:%1").arg(o));
        col.set0->setObjectName(QString::number(o));
        col.set0->setVisible(gains);
        if (!fixedLamps)
            col.lamp->setObjectName(QStringLiteral("output:signal:%1").arg(o));
        const QString name = outputName(o);
        // At scale 1 a line may take 50 - 6 = 44 px. The tooltip below carries the full name,
        // since the header may be elided.
        col.name->setText(fitHeader(name, col.name->fontMetrics(), col.name->width() - scaled(6)));
        col.name->setToolTip(plainToolTip(name));
        col.name->setStyleSheet(QLatin1String(kNeutral));
    }
}

// Draws the crosspoints of the scrolled window: window position (r, c) shows input w.v + r against
// output w.h + c. Positions past the last channel, or without a cell, are hidden, and the grid
// area is then sized to the rest.
void DspMatrixForm::refreshMartix()
{
    if (!m_dspData || !m_built || !m_draw.current() || (online() && !deviceHeld()))
        return;
    const bool gains = hasMatrixGains(versionText());
    m_resetBt->setVisible(gains);
    const MatrixRules::Window w = window();
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            QPushButton *bt = m_crossButtons[r][c];
            QLineEdit *le = m_crossEdits[r][c];
            const MatrixCell *cell = cellAt(w.v + r, w.h + c);
            if (c >= w.nOut || r >= w.nIn || !cell) {
                bt->hide();
                le->hide();
                continue;
            }
            // Named by window position, unlike the headers: scrolled down by 16, row 2 shows input
            // 18 but is still named for 2. Whoever reads the name has to add the scroll offset.
            bt->setObjectName(MatrixRules::buttonName(r, c));
            le->setObjectName(MatrixRules::editName(r, c));
            bt->show();
            le->setVisible(gains);
            setLook(bt, cell->isOn() ? kOnLook : kOffLook);
            // Filling in a stored gain is no edit, so textChanged() is kept from any listener.
            const QSignalBlocker block(le);
            setTextIfChanged(le, MatrixRules::gainText(cell->getGainDb()));
        }
    }
    // A cell and its gap take 50 + 10 = 60 by 35 + 10 = 45 px: 8 columns and 4 rows at scale 1
    // make 480 x 180. Truncating the product rather than each cell keeps the error below one
    // pixel.
    const QSize want(int(w.shownCols() * newAdjScale * 60), int(w.shownRows() * newAdjScale * 45));
    if (m_gridArea->size() != want)
        m_gridArea->resize(want);
}

// Redraws a single crosspoint after a change. cellOf() turns the channel pair into a window
// position and fails when it is scrolled out of view; nothing is lost then, as refreshMartix()
// reads the cell again when it draws.
void DspMatrixForm::refreshCrosspoint(int in, int out)
{
    int r = 0;
    int c = 0;
    const MatrixCell *cell = cellAt(in, out);
    if (!cell || !m_built || !m_draw.current() || !window().cellOf(in, out, &r, &c))
        return;
    setTextIfChanged(m_crossEdits[r][c], MatrixRules::gainText(cell->getGainDb()));
    setLook(m_crossButtons[r][c], cell->isOn() ? kOnLook : kOffLook);
}

void DspMatrixForm::setGainShareCheck(int out, bool checked)
{
    // Scrolled to 16, output 18 is column 2, while output 10 gives -6 and is skipped. Before
    // build() the list is empty, so the size test returns too.
    const int c = out - m_horScrollBar->value();
    if (c < 0 || c >= m_sendColumns.size())
        return;
    m_sendColumns[c].check->setChecked(checked);
}
