// The diagram's rows: strips made once, then redrawn for the shown window of channels.
#include "dsp/diagram/core/diagramlayout.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/formdspdiagramstrip.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "offline/offlinedevice.h"
#include "pageindex.h"
#include "shell/myverticalscrollbar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

namespace {

// Draws the shown window of input and output channels, with the node rows after the input
// channels, onto strips that are reused. The refresh methods map strip r to channel first + r, and
// drawChain then makes missing blocks, fills them, shows them and names them, in that order.
// Per-row lists of strips, blocks, gaps, lines and add buttons run in parallel and share the row
// index. Names are built from m_idStart while the refresh starts at the scroll bar's value, so the
// two must agree. Surplus widgets are hidden and kept for a later, longer chain.
int px(double v)
{
    // Truncates instead of rounding: 15 at a scale of 1.25 is 18.75 and gives 18. chainChanges
    // compares gap widths with px(15), so gaps have to be sized through this same function.
    return int(v * newAdjScale);
}

// The marker %1 stands twice and one arg() call fills both places with the same padding.
const char kGreyNode[] = "QPushButton{background-color:rgb(71,71,81);color:rgb(130,130,130);border:1px solid "
                         "#555555;padding-left:%1px;padding-right:%1px;}";

// Showing a widget inside a shown strip lays out the strip and every column above it at once, so
// changing a chain of n blocks widget by widget cost n layouts of n widgets. A chain is changed
// while its strip is hidden and laid out once when the strip shows again. A strip that holds the
// focus (a name being typed) stays shown.
class QuietStrip
{
public:
    // Hides the strip only if the caller expects changes, the strip is really on screen and the
    // focus is elsewhere. Hiding a widget that holds the focus would take the focus away in the
    // middle of typing.
    QuietStrip(QWidget *strip, bool changes)
        : m_strip(strip)
        , m_hidden(changes && strip->isVisible() && !strip->isAncestorOf(QApplication::focusWidget()))
    {
        if (m_hidden)
            m_strip->hide();
    }
    // Shows again only what the constructor hid, so a strip on a hidden page, or one hidden on
    // purpose, keeps its state.
    ~QuietStrip()
    {
        if (m_hidden)
            m_strip->show();
    }
    // A copy would show the strip a second time, and too early, when the first of the two is
    // destroyed.
    QuietStrip(const QuietStrip &) = delete;
    QuietStrip &operator=(const QuietStrip &) = delete;

private:
    QWidget *m_strip;
    bool m_hidden;
};

// Name of the dynamic property that the row's style rules select by; it is also part of the size
// cache's key.
const char kLook[] = "blockLook";

// A block button whose size hint is shared by every block of the same label and look: a long
// chain makes hundreds of them at once, and each would lay its text out again.
class BlockButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override
    {
        // Shared by all block buttons and emptied when the scale changes, because hints measured
        // under the old scale no longer fit.
        static QHash<QString, QSize> hints;
        static double scale = -1.0;
        if (scale != newAdjScale) {
            scale = newAdjScale;
            hints.clear();
        }
        // Label, look and font together decide the size. A bypassed and an active block may both
        // read "EQ(5band)", but they carry the looks "bypass" and "EQ" and so get separate
        // entries.
        const QString key = text() + QLatin1Char('\n') + property(kLook).toString() + QLatin1Char('\n') +
                            font().key();
        auto hint = hints.constFind(key);
        if (hint == hints.constEnd())
            hint = hints.insert(key, QPushButton::sizeHint());
        return *hint;
    }
};

} // namespace

bool DspDiagramForm::readSampleRate(bool isInput, int *sampleRate) const
{
    // The name lists and the model are read only because readNames delivers them together; they
    // are dropped here.
    QStringList analog;
    QStringList network;
    QString model;
    return readNames(isInput, &analog, &network, &model, sampleRate);
}

// Takes the names, model and sample rate from the offline record or from the device registry,
// whichever the page works on. On false the four results are left untouched, so callers must not
// use them.
bool DspDiagramForm::readNames(bool isInput, QStringList *analog, QStringList *network, QString *model,
                               int *sampleRate) const
{
    if (!online()) {
        if (!offlineData)
            return false;
        *analog = isInput ? offlineData->phyRxChNameList : offlineData->phyTxChNameList;
        *network = isInput ? offlineData->rxChNameList : offlineData->txChNameList;
        *model = offlineData->model;
        *sampleRate = offlineData->sampleRate;
        return true;
    }
    const s_dev_detail record = getDevDetail(m_devId, "DspDiagramForm::readNames", __LINE__);
    // An empty devId is how the registry's answer shows that the device is not there.
    if (record.devId.isEmpty())
        return false;
    *analog = isInput ? record.phyRxChNameList : record.phyTxChNameList;
    *network = isInput ? record.rxChNameList : record.txChNameList;
    *model = record.model;
    *sampleRate = record.sampleRate;
    return true;
}

void DspDiagramForm::prepareRows()
{
    bool known = false;
    // Only the flag is wanted: the rows wait until the model is known, and isUiInited keeps a
    // second call from making them twice.
    modelText(&known);
    if (isUiInited || !known)
        return;
    initUi();
    isUiInited = true;
    // Styled now, hidden: the first configuration then only fills them.
    for (QWidget *row : inputForms)
        row->ensurePolished();
    for (QWidget *row : outputForms)
        row->ensurePolished();
}

void DspDiagramForm::initInputRows()
{
    for (int r = 0; r < showInNum; ++r)
        m_inLayout->addWidget(createInputRow(r));
    // This stretching spacer must stay the last item: syncRowsToBound inserts later strips just
    // before it.
    m_inLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// One input strip with its lists and connections; the caller puts it into the column's layout.
FormDspDiagramInput *DspDiagramForm::createInputRow(int r)
{
    // r goes into the object names only, while the lists below are appended to. Rows therefore
    // have to be made in ascending order, or a strip's name and its place in the lists would
    // differ.
    auto *form = new FormDspDiagramInput(input_widget);
    form->setFixedHeight(px(55));
    form->setObjectName(QStringLiteral("inputWidget:%1").arg(r));
    form->num_label->setObjectName(QStringLiteral("num:In:%1").arg(r));
    form->name_le->setObjectName(QStringLiteral("name_le:In:%1").arg(r));
    form->signal_bt->setObjectName(QStringLiteral("input:signal:%1").arg(r));
    form->link_bt->setObjectName(QStringLiteral("linkIn:%1").arg(r));
    // The order matters: refreshFixButtons addresses these as 0 for mute, 1 for inverse and 2 for
    // gain.
    inputFixWidgets.append({form->mute_bt, form->reverse_bt, form->gain_bt});
    // The edit and error buttons take turns in one place: a text brings up the error button on the
    // edit button's geometry, and an empty text brings the edit button back.
    connect(form, &DiagramStripBase::signals_errorText, this, [this](QString text) {
        nameErrorText = text;
        edit_bt->setVisible(text.isEmpty());
        error_bt->setVisible(!text.isEmpty());
        if (!text.isEmpty())
            error_bt->setGeometry(edit_bt->geometry());
    });
    form->name_le->installEventFilter(this);
    connectStrip(form);
    // One slot serves the three node buttons; the object name given in drawNodeRow tells
    // openNodeEditor which part is meant.
    for (QPushButton *b : {form->ctrl_bt, form->agc_bt, form->ans_bt})
        connect(b, &QPushButton::clicked, this, &DspDiagramForm::on_ctrl_bt_clicked);
    connect(form->addButton, &QPushButton::clicked, this, &DspDiagramForm::on_addButton_clicked);
    inputForms.append(form);
    inputAddBts.append({form->addButton});
    inputLines.append({form->label});
    inputBlockBts.append(QList<QPushButton *>());
    addRow(form, true);
    form->addButton->hide();
    return form;
}

// The chain's place in a new strip: the tail spacer and the list of its gaps.
void DspDiagramForm::addRow(DiagramStripBase *strip, bool isInput)
{
    // Put in while the chain is empty, so it starts at chainStart(). Each gap and block pair that
    // fitChain inserts goes before it and pushes it along.
    auto *tail = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    strip->rowLayout()->insertItem(strip->chainStart(), tail);
    (isInput ? m_inputTails : m_outputTails).append(tail);
    (isInput ? m_inputGaps : m_outputGaps).append(QList<ChainGap *>());
}

void DspDiagramForm::initOutputRows()
{
    for (int r = 0; r < showOutNum; ++r) {
        // Unlike createInputRow, the strip goes into its layout here. The parallel lists follow
        // the same rule, one entry per row in row order, and syncRowsToBound grows the input
        // column alone.
        auto *form = new FormDspDiagramOutput(output_widget);
        form->setFixedHeight(px(55));
        m_outLayout->addWidget(form);
        form->setObjectName(QStringLiteral("outputWidget:%1").arg(r));
        form->num_label->setObjectName(QStringLiteral("num:Out:%1").arg(r));
        form->name_le->setObjectName(QStringLiteral("name_le:Out:%1").arg(r));
        form->signal_bt->setObjectName(QStringLiteral("output:signal:%1").arg(r));
        form->link_bt->setObjectName(QStringLiteral("linkOut:%1").arg(r));
        outputFixWidgets.append({form->mute_bt, form->reverse_bt, form->gain_bt});
        form->name_le->installEventFilter(this);
        connectStrip(form);
        connect(form->addButton, &QPushButton::clicked, this, &DspDiagramForm::on_addButton_clicked);
        outputForms.append(form);
        outputAddBts.append({form->addButton});
        outputLines.append({form->label});
        outputBlockBts.append(QList<QPushButton *>());
        addRow(form, false);
        form->addButton->hide();
    }
    m_outLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void DspDiagramForm::refreshInput()
{
    if (!m_dspData)
        return;
    QStringList analog;
    QStringList network;
    QString model;
    int sampleRate = 0;
    // Without names there is nothing correct to draw, so the rows keep their last content.
    if (!readNames(true, &analog, &network, &model, &sampleRate))
        return;
    int first = verticalScrollBar->value();
    // With no bar there is one page, starting at channel 0. isHidden() is asked instead of
    // isVisible(), because a bar on a page not yet shown would count as not visible.
    if (verticalScrollBar->isHidden()) {
        first = 0;
        m_idStart = 0;
        verticalScrollBar->setMaximum(0);
    }
    const bool lampsByChannel = online() && !DevModelLists::contains(11, model);
    checkMeasures();
    const DiagramIndex ix = DiagramIndex::of(boundData());
    for (int r = 0; r < inputForms.size(); ++r) {
        FormDspDiagramInput *form = inputForms.at(r);
        const int ch = first + r;
        // The lamp is named after the channel, so its name moves with the scrolling; in the other
        // case the name is left as it is.
        if (lampsByChannel)
            form->signal_bt->setObjectName(QStringLiteral("input:signal:%1").arg(ch));
        int local = -1;
        const DiagramIndex::Kind kind = ix.inputKind(ch, &local);
        // The second condition keeps the row inside the cached lists and counts too, which
        // drawNodeRow uses as indexes.
        if (kind == DiagramIndex::None || ch >= inputs.size() + autoMixerChNum + aecChNum) {
            form->hide();
            continue;
        }
        if (kind != DiagramIndex::Channel) {
            drawNodeRow(form, r, ch, kind == DiagramIndex::Aec);
            continue;
        }
        CInputChannel *channel = inputs.at(ch);
        form->show();
        form->showNodeButtons(false, QString(), false);
        // A link joins a channel to the next one, so the last channel has none, and neither has
        // the last row of the page, whose partner is not shown. With 16 rows from channel 0,
        // channel 15 gets no link even if channel 16 exists. The first test also keeps
        // inputs.at(ch + 1) in range.
        const bool link = !isDiyMode && ch != inputs.size() - 1 && ch - m_idStart != showInNum - 1;
        form->link_bt->setVisible(link);
        if (link)
            form->setLinked(CBaseChannel::sameStructure(channel, inputs.at(ch + 1)));
        form->num_label->setObjectName(QStringLiteral("input:%1").arg(ch));
        refreshFixButtons(0, ch, false, false);
        form->group_label->setText(groupText(channel->getGroupId()));
        form->num_label->setText(QString::number(ch + 1));
        const StripName name = DiagramNames::channelName(true, ch, i2sInNum, netInNum, analog, network);
        // Blocked so that filling in the name is not taken for typing by whoever listens to the
        // line edit.
        form->name_le->blockSignals(true);
        form->name_le->setText(name.text);
        form->name_le->setReadOnly(!name.editable);
        form->name_le->setObjectName(name.objectName);
        form->name_le->blockSignals(false);
        drawChain(true, r, ch, channel);
    }
}

void DspDiagramForm::drawNodeRow(FormDspDiagramInput *form, int r, int ch, bool isAec)
{
    // Node rows follow the channels, automixers first. With 8 inputs and 2 automixers, rows 8 and
    // 9 are automixers 0 and 1, and row 10 is echo node 10 - 8 - 2 = 0.
    const int c = inputs.size();
    form->show();
    form->link_bt->hide();
    form->num_label->setText(QString::number(ch + 1));
    form->name_le->setReadOnly(true);
    if (isAec) {
        const int e = ch - c - autoMixerChNum;
        AecNodeData *node = aecNodes->at(e);
        form->showNodeButtons(true, tr("AEC"), true);
        const QString grey = QString::fromLatin1(kGreyNode).arg(QString::number(5 * newAdjScale, 'g', 6));
        if (!node->hasAec())
            form->ctrl_bt->setStyleSheet(grey);
        if (!node->hasAgc())
            form->agc_bt->setStyleSheet(grey);
        if (!node->hasAns())
            form->ans_bt->setStyleSheet(grey);
        // The three names differ by the number that openNodeEditor reads as the part: for node 0
        // they are "AEC:0", "AEC:1" and "AEC:2", for echo cancelling, gain control and noise
        // suppression.
        form->ctrl_bt->setObjectName(QStringLiteral("AEC:%1").arg(e));
        form->agc_bt->setObjectName(QStringLiteral("AEC:%1").arg(e + 1));
        form->ans_bt->setObjectName(QStringLiteral("AEC:%1").arg(e + 2));
        form->num_label->setObjectName(QStringLiteral("AEC:%1:%2").arg(e).arg(r));
        refreshFixButtons(0, ch, true, false);
        form->group_label->setText(groupText(node->getGroupId()));
        form->name_le->setText(tr("AEC") + QString::number(e + 1));
        form->name_le->setObjectName(QStringLiteral("AEC:Name:%1:%2").arg(e).arg(r));
    } else {
        const int k = ch - c;
        AutomixNodeData *node = automixNodes->at(k);
        form->showNodeButtons(true, tr("AutoMixer"), false);
        form->ctrl_bt->setObjectName(QStringLiteral("AutoMixer:%1").arg(k));
        form->num_label->setObjectName(QStringLiteral("AutoMixer:%1:%2").arg(k).arg(r));
        form->name_le->setObjectName(QStringLiteral("AutoMixer:%1:%2").arg(k).arg(r));
        refreshFixButtons(0, ch, false, true);
        form->group_label->setText(groupText(node->getGroupId()));
        form->name_le->setText(tr("AutoMixer") + QString::number(k + 1));
    }
    // No chain on a node row: one line to the strip's buttons.
    holdChainTail(true, r, nullptr, 0);
    // This strip may have shown a channel before scrolling; its blocks stay for reuse but are
    // hidden, and their gaps drop to zero width.
    const QList<QPushButton *> &blocks = inputBlockBts.at(r);
    const QList<ChainGap *> &gaps = m_inputGaps.at(r);
    bool resized = false;
    for (int p = 0; p < blocks.size(); ++p) {
        blocks.at(p)->hide();
        // setWidth stands left of the || so that it runs for every gap, even after resized has
        // become true.
        resized = gaps.at(p)->setWidth(0) || resized;
        if (QPushButton *add = gaps.at(p)->addButton())
            add->hide();
    }
    // A gap is a layout item and not a widget, so the layout has to be told that its size changed.
    if (resized)
        form->rowLayout()->invalidate();
    form->setChainLine(nullptr, false);
    inputLines.at(r).last()->show();
    inputAddBts.at(r).last()->hide();
}

void DspDiagramForm::refreshOutput()
{
    if (!m_dspData)
        return;
    QStringList analog;
    QStringList network;
    QString model;
    int sampleRate = 0;
    if (!readNames(false, &analog, &network, &model, &sampleRate))
        return;
    int first = verticalScrollBar->value();
    // Same rule as in refreshInput: the two columns page together, and without a bar both begin at
    // channel 0.
    if (verticalScrollBar->isHidden()) {
        first = 0;
        m_idStart = 0;
    }
    const bool lampsByChannel = online() && !DevModelLists::contains(11, model);
    checkMeasures();
    for (int r = 0; r < outputForms.size(); ++r) {
        FormDspDiagramOutput *form = outputForms.at(r);
        const int ch = first + r;
        if (lampsByChannel)
            form->signal_bt->setObjectName(QStringLiteral("output:signal:%1").arg(ch));
        // The output column has no node rows, so a row past the last output is simply hidden.
        if (ch < 0 || ch >= outputs.size()) {
            form->hide();
            continue;
        }
        COutputChannel *channel = outputs.at(ch);
        form->show();
        // As for inputs: no link on the last channel or on the page's last row, since
        // sameStructure needs the next channel.
        const bool link = !isDiyMode && ch != outputs.size() - 1 && ch - m_idStart != showOutNum - 1;
        form->link_bt->setVisible(link);
        if (link)
            form->setLinked(CBaseChannel::sameStructure(channel, outputs.at(ch + 1)));
        form->num_label->setObjectName(QStringLiteral("output:%1").arg(ch));
        refreshFixButtons(1, ch, false, false);
        form->group_label->setText(groupText(channel->getGroupId()));
        form->num_label->setText(QString::number(ch + 1));
        const StripName name = DiagramNames::channelName(false, ch, i2sOutNum, netOutNum, analog, network);
        form->name_le->blockSignals(true);
        form->name_le->setText(name.text);
        form->name_le->setReadOnly(!name.editable);
        form->name_le->setObjectName(name.objectName);
        form->name_le->blockSignals(false);
        drawChain(false, r, ch, channel);
    }
}

void DspDiagramForm::drawChain(bool isInput, int r, int ch, const CBaseChannel *channel)
{
    DiagramStripBase *strip = isInput ? static_cast<DiagramStripBase *>(inputForms.at(r))
                                      : static_cast<DiagramStripBase *>(outputForms.at(r));
    strip->setChainRules(DiagramStripBase::chainRules());
    // May be fewer than the chain has; makeWholeChain adds the rest when it is needed.
    const int drawn = blocksToDraw(isInput, r, channel);
    // Has to come before fitChain and live to the end of the method, so that making, showing and
    // naming the blocks all happen inside one hide and show of the strip.
    const QuietStrip quiet(strip, chainChanges(isInput, r, drawn));
    fitChain(isInput, r, drawn);
    holdChainTail(isInput, r, channel, drawn);
    // The order is fixed: this call puts the block's kind at the front of the button's name, and
    // setBlockButtonNames reads it from there to build the full name.
    refreshBlockData(isInput, r, ch);
    setBlockButtonNames(isInput ? 0 : 1, r);
    setAddButtonNames(isInput ? 0 : 1, r);
}

// Whether drawing n blocks of row r changes what the row shows: blocks to make, or widgets to
// show or hide.
bool DspDiagramForm::chainChanges(bool isInput, int r, int n) const
{
    const QList<QPushButton *> &blocks = (isInput ? inputBlockBts : outputBlockBts).at(r);
    const QList<ChainGap *> &gaps = (isInput ? m_inputGaps : m_outputGaps).at(r);
    // Blocks still to be made are a change in themselves, and without this return the loop would
    // not look at them.
    if (n > blocks.size())
        return true;
    for (int i = 0; i < blocks.size(); ++i) {
        const bool on = i < n;
        // isHidden() reports the widget's own flag, so the test also holds while a parent is
        // hidden. With n = 2 of 4 blocks made, blocks 0 and 1 must be shown with gaps of px(15),
        // and blocks 2 and 3 hidden with gaps of 0.
        if (blocks.at(i)->isHidden() == on || gaps.at(i)->sizeHint().width() != (on ? px(15) : 0))
            return true;
        const QPushButton *add = gaps.at(i)->addButton();
        // A gap without a button counts as changed only if the custom editor needs one there now.
        if (add ? add->isHidden() == (on && isDiyMode) : on && isDiyMode)
            return true;
    }
    // Outside the custom editor the row ends in its line, inside it in the "+"; either one in the
    // wrong state is a change.
    return (isInput ? inputLines : outputLines).at(r).last()->isHidden() != isDiyMode ||
           (isInput ? inputAddBts : outputAddBts).at(r).last()->isHidden() == isDiyMode;
}

// Blocks are made in order from the strip's fixed end, each after a gap; the surplus of a chain
// that got shorter is hidden, not deleted.
void DspDiagramForm::fitChain(bool isInput, int r, int n)
{
    DiagramStripBase *strip = isInput ? static_cast<DiagramStripBase *>(inputForms.at(r))
                                      : static_cast<DiagramStripBase *>(outputForms.at(r));
    QList<QPushButton *> &buttons = (isInput ? inputBlockBts : outputBlockBts)[r];
    QList<ChainGap *> &gaps = (isInput ? m_inputGaps : m_outputGaps)[r];
    QBoxLayout *layout = strip->rowLayout();
    while (buttons.size() < n) {
        // Each finished block takes two layout places, its gap and its button. With three blocks
        // made, the next gap goes to chainStart() + 6 and its button to chainStart() + 7, still
        // before the tail spacer.
        const int at = strip->chainStart() + 2 * int(buttons.size());
        auto *gap = new ChainGap;
        layout->insertItem(at, gap);
        QPushButton *button = makeBlockButton(strip);
        layout->insertWidget(at + 1, button);
        // Gap i belongs to button i, so both lists must grow together.
        gaps.append(gap);
        buttons.append(button);
    }
    for (int i = n; i < buttons.size(); ++i)
        buttons.at(i)->hide();
}

// A redraw only shows blocks that exist, so it never refuses a button for load: the load check
// belongs to adding a block. Every button is made in its row, styled by the row's rules.
QPushButton *DspDiagramForm::makeBlockButton(DiagramStripBase *strip)
{
    // Built again only when the font scale changes, and shared by the blocks made in between. The
    // point size is truncated and kept at 1 or more, because QFont does not accept a size of zero:
    // a scale of 1.25 gives 13.
    static QFont font;
    static double fontScale = -1.0;
    if (fontScale != newAdjFontScale) {
        fontScale = newAdjFontScale;
        font = QFont(QStringLiteral("微软雅黑"));
        font.setPointSize(qMax(1, int(11 * newAdjFontScale)));
    }
    auto *button = new BlockButton(strip->rowWidget());
    // No icon: a set icon size spares every layout and paint asking the style sheet for one.
    button->setIconSize(QSize(16, 16));
    button->setFixedHeight(px(35));
    // A block keeps its own width in a row stretched to the column's longest.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(font);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QPushButton::clicked, this, &DspDiagramForm::on_block_bt_clicked);
    connect(button, &QPushButton::customContextMenuRequested, this,
            &DspDiagramForm::on_block_customContextMenuRequested);
    // Still without text, look or name; refreshBlockData and setBlockButtonNames supply them.
    return button;
}

// The custom editor's "+" before a block, made the first time the editor shows that gap.
void DspDiagramForm::makeGapAdd(DiagramStripBase *strip, ChainGap *gap)
{
    auto *add = new QPushButton(strip->rowWidget());
    add->setCursor(Qt::PointingHandCursor);
    add->setFixedSize(px(15), px(15));
    add->setStyleSheet(QStringLiteral("image: url(:/pic/add.png);background-color:transparent;"));
    connect(add, &QPushButton::clicked, this, &DspDiagramForm::on_addButton_clicked);
    // The gap keeps the button from here on, and showBlockChain looks there before making another.
    // setAddButtonNames gives it its name.
    gap->setAddButton(add);
}

void DspDiagramForm::showBlockChain(bool isInput, int row, int count)
{
    DiagramStripBase *strip = isInput ? static_cast<DiagramStripBase *>(inputForms.at(row))
                                      : static_cast<DiagramStripBase *>(outputForms.at(row));
    const QList<QPushButton *> &blocks = (isInput ? inputBlockBts : outputBlockBts).at(row);
    const QList<ChainGap *> &gaps = (isInput ? m_inputGaps : m_outputGaps).at(row);
    // The chain may be longer than the blocks made so far: a count of 10 with 6 buttons shows 6.
    const int shown = qMin(count, int(blocks.size()));
    bool resized = false;
    for (int i = 0; i < blocks.size(); ++i) {
        const bool on = i < shown;
        ChainGap *gap = gaps.at(i);
        // As in drawNodeRow, the call comes first so that no gap is skipped.
        resized = gap->setWidth(on ? px(15) : 0) || resized;
        if (on && isDiyMode && !gap->addButton())
            makeGapAdd(strip, gap);
        if (QPushButton *add = gap->addButton()) {
            // Visibility is touched only on a difference, to spare needless layouts. isHidden() is
            // used because isVisible() would be false for every widget in a strip that QuietStrip
            // has hidden.
            if (add->isHidden() == (on && isDiyMode))
                add->setVisible(on && isDiyMode);
        }
        // Blocks are only shown here. Hiding the surplus of a chain that got shorter is left to
        // fitChain, which therefore has to run as well.
        if (on && blocks.at(i)->isHidden())
            blocks.at(i)->show();
    }
    if (resized)
        strip->rowLayout()->invalidate();
    // The strip's own line and "+" at the chain's end.
    QWidget *line = (isInput ? inputLines : outputLines).at(row).last();
    QWidget *add = (isInput ? inputAddBts : outputAddBts).at(row).last();
    if (line->isHidden() != isDiyMode)
        line->setVisible(!isDiyMode);
    if (add->isHidden() == isDiyMode)
        add->setVisible(isDiyMode);
    strip->setChainLine(shown > 0 ? blocks.at(shown - 1) : nullptr, !isDiyMode);
}

void DspDiagramForm::setBlockButtonNames(int inOrOut, int row)
{
    const bool isInput = inOrOut == 0;
    // Counted from m_idStart, not from the channel that drawChain was given, so m_idStart must
    // already be right for the page.
    const int ch = m_idStart + row;
    const CBaseChannel *channel =
        isInput ? (ch < inputs.size() ? static_cast<CBaseChannel *>(inputs.at(ch)) : nullptr)
                : (ch < outputs.size() ? static_cast<CBaseChannel *>(outputs.at(ch)) : nullptr);
    if (!channel)
        return;
    const int n = channel->itemCount();
    const QList<QPushButton *> &blocks = (isInput ? inputBlockBts : outputBlockBts).at(row);
    for (int j = 0; j < n && j < blocks.size(); ++j) {
        const QString kind = blocks.at(j)->objectName().section(QLatin1Char(':'), 0, 0);
        // The last number is the block's index in the channel. Output buttons run against that
        // order: of three blocks, buttons 0, 1 and 2 are named 2, 1 and 0.
        const QString name = isInput ? QStringLiteral("%1:In:%2:%3").arg(kind).arg(ch).arg(j)
                                     : QStringLiteral("%1:Out:%2:%3").arg(kind).arg(ch).arg(n - 1 - j);
        if (blocks.at(j)->objectName() != name)
            blocks.at(j)->setObjectName(name);
    }
}

void DspDiagramForm::setAddButtonNames(int inOrOut, int row)
{
    const bool isInput = inOrOut == 0;
    const int ch = m_idStart + row;
    const CBaseChannel *channel =
        isInput ? (ch < inputs.size() ? static_cast<CBaseChannel *>(inputs.at(ch)) : nullptr)
                : (ch < outputs.size() ? static_cast<CBaseChannel *>(outputs.at(ch)) : nullptr);
    if (!channel)
        return;
    const QString stem = QStringLiteral("addButton:%1:%2:").arg(isInput ? "In" : "Out").arg(ch);
    // An empty name marks a button with no place, and an unchanged name is not set again.
    const auto name = [&stem](QPushButton *add, int p) {
        // A hidden "+" past the chain's end has no place to add at.
        const QString wanted = p < 0 ? QString() : stem + QString::number(p);
        if (add->objectName() != wanted)
            add->setObjectName(wanted);
    };
    // The whole chain's length is used, not the number of buttons. With 3 blocks on input channel
    // 2, the gaps are "addButton:In:2:0" to "addButton:In:2:2", and the strip's own "+" is
    // "addButton:In:2:3".
    const int n = channel->itemCount();
    const QList<ChainGap *> &gaps = (isInput ? m_inputGaps : m_outputGaps).at(row);
    for (int p = 0; p < gaps.size(); ++p) {
        if (QPushButton *add = gaps.at(p)->addButton())
            name(add, p < n ? p : -1);
    }
    // The strip's own "+" adds at the end of the chain, past any blocks not made yet.
    name((isInput ? inputAddBts : outputAddBts).at(row).last(), n);
}

void DspDiagramForm::refreshFixButtons(int inOrOut, int index, bool isAec, bool isAutoMixer)
{
    const QList<QList<QWidget *>> &fix = inOrOut == 0 ? inputFixWidgets : outputFixWidgets;
    // The row is found from the page start; an index outside the page has no strip and changes
    // nothing.
    const int row = positionInPage(index, m_idStart, fix.size());
    if (row < 0)
        return;
    QString side = QStringLiteral("In");
    if (inOrOut != 0)
        side = QStringLiteral("Out");
    else if (isAutoMixer)
        side = QStringLiteral("AutoMixer");
    else if (isAec)
        side = QStringLiteral("AEC");
    // The number is the row in the whole column, not the node's own index. With 8 inputs and 2
    // automixers, the first echo node's button is "muteBt:AEC:10".
    fix.at(row).at(0)->setObjectName(QStringLiteral("muteBt:%1:%2").arg(side).arg(index));
    fix.at(row).at(1)->setObjectName(QStringLiteral("inverseBt:%1:%2").arg(side).arg(index));
    fix.at(row).at(2)->setObjectName(QStringLiteral("gainBt:%1:%2").arg(side).arg(index));
    bool mute = false;
    bool inverse = false;
    const DiagramIndex ix = DiagramIndex::of(boundData());
    int local = -1;
    if (inOrOut != 0) {
        if (!ix.validOutput(index))
            return;
        mute = outputs.value(index) ? outputs.at(index)->isMute() : false;
        inverse = outputs.value(index) ? outputs.at(index)->isInverse() : false;
    } else {
        // inputKind turns the column index into an index of the list it belongs to; local is read
        // only after a kind other than None.
        switch (ix.inputKind(index, &local)) {
        case DiagramIndex::Channel:
            mute = inputs.at(local)->isMute();
            inverse = inputs.at(local)->isInverse();
            break;
        case DiagramIndex::AutoMixer:
            mute = automixNodes->at(local)->isMute();
            inverse = automixNodes->at(local)->isInverse();
            break;
        case DiagramIndex::Aec:
            mute = aecNodes->at(local)->isMute();
            inverse = aecNodes->at(local)->isInverse();
            break;
        case DiagramIndex::None:
            return;
        }
    }
    // Set only when it changes: a sheet set again is read again.
    for (int k : {0, 1}) {
        const QString &style = k == 0 ? (mute ? redStyle : darkStyle) : (inverse ? blueStyle : darkStyle);
        if (fix.at(row).at(k)->styleSheet() != style)
            fix.at(row).at(k)->setStyleSheet(style);
    }
}

// Gives the text for the button and, through kind, the untranslated word used in object names and
// looks. A type not listed leaves kind untouched, which setBlockButtonStyle takes as a sign to do
// nothing.
QString DspDiagramForm::blockLabel(int type, int bands, int maxTaps, float delaySeconds, bool isHpf,
                                  QString *kind) const
{
    QString label;
    switch (type) {
    case CBaseItem::NoiseGate:
        label = tr("NOISEGATE");
        *kind = QStringLiteral("NOISEGATE");
        break;
    case CBaseItem::Eq:
        label = tr("EQ(") + QString::number(bands) + tr("band)");
        *kind = QStringLiteral("EQ");
        break;
    case CBaseItem::Hlpf:
        label = isHpf ? tr("HPF") : tr("LPF");
        *kind = isHpf ? QStringLiteral("HPF") : QStringLiteral("LPF");
        break;
    case CBaseItem::Delay:
        // Six significant digits hide the float's rounding: 480 samples at 48000 Hz read as 0.01.
        label = tr("DELAY(") + QString::number(double(delaySeconds), 'g', 6) + tr("s)");
        *kind = QStringLiteral("DELAY");
        break;
    case CBaseItem::Fbe:
        label = tr("FBE");
        *kind = QStringLiteral("FBE");
        break;
    case CBaseItem::Compress:
        label = tr("COMPRESS");
        *kind = QStringLiteral("COMPRESS");
        break;
    case CBaseItem::Limit:
        label = tr("LIMIT");
        *kind = QStringLiteral("LIMIT");
        break;
    case CBaseItem::Fir:
        label = tr("FIR(") + QString::number(maxTaps) + tr("maxTaps)");
        *kind = QStringLiteral("FIR");
        break;
    case CBaseItem::SignalGen:
        label = tr("SIGNALGEN");
        *kind = QStringLiteral("SIGNALGEN");
        break;
    case CBaseItem::Expand:
        label = tr("EXPAND");
        *kind = QStringLiteral("EXPAND");
        break;
    case CBaseItem::ChAec:
        label = tr("CHAEC");
        *kind = QStringLiteral("CHAEC");
        break;
    case CBaseItem::Ducker:
        label = tr("DUCKER");
        *kind = QStringLiteral("DUCKER");
        break;
    default:
        break;
    }
    return label;
}

void DspDiagramForm::setBlockButtonStyle(QPushButton *button, int type, int bands, int maxTaps,
                                         float delaySeconds, bool bypass, bool isHpf)
{
    QString kind;
    const QString label = blockLabel(type, bands, maxTaps, delaySeconds, isHpf, &kind);
    if (kind.isEmpty())
        return;
    if (button->text() != label)
        button->setText(label);
    if (button == minWidth_bt) {
        // The probe measures a look outside any row: its own sheet.
        const QString style = DiagramNames::blockStyle(kind, bypass, newAdjScale);
        button->setObjectName(kind + QLatin1Char(':'));
        if (button->styleSheet() != style)
            button->setStyleSheet(style);
        return;
    }
    const QString name = button->objectName();
    // A name that already begins with this kind and a colon is kept, so "EQ:In:3:1" survives a
    // redraw as an equaliser. If the block is now a FIR, it is cut back to "FIR:" until
    // setBlockButtonNames completes it. The size test guards the at() behind it.
    if (!(name.size() > kind.size() && name.startsWith(kind) && name.at(kind.size()) == QLatin1Char(':')))
        button->setObjectName(kind + QLatin1Char(':'));
    // A row's rules pick the look by the property; a polished button reads it again only when it
    // changed.
    const QString look = bypass ? QStringLiteral("bypass") : kind;
    if (button->property(kLook).toString() != look) {
        button->setProperty(kLook, look);
        // A button not polished yet reads the property on its first polish, so only the others
        // have to be polished again.
        if (button->testAttribute(Qt::WA_WState_Polished)) {
            button->style()->unpolish(button);
            button->style()->polish(button);
            button->update();
        }
    }
}

bool DspDiagramForm::refreshBlockData(bool isInput, int row, int chIndex)
{
    // value() gives null for an index outside the list, so a row without a channel ends at the
    // test below.
    const CBaseChannel *channel = isInput ? static_cast<CBaseChannel *>(inputs.value(chIndex))
                                          : static_cast<CBaseChannel *>(outputs.value(chIndex));
    if (!channel)
        return false;
    int sampleRate = 0;
    // Three states: -1 not asked, 0 failed, 1 read. The record is fetched at most once for a
    // chain, and not at all for one without a delay.
    int known = -1; // the device's record is read at the first delay
    const QList<CBaseItem *> items = channel->getItems();
    const QList<QPushButton *> &blocks = (isInput ? inputBlockBts : outputBlockBts).at(row);
    const int n = items.size();
    const int made = qMin(n, int(blocks.size()));
    for (int at = 0; at < made; ++at) {
        CBaseItem *item = items.at(DiagramNames::buttonForBlock(isInput, n, at));
        float seconds = 0.0f;
        if (item->getType() == CBaseItem::Delay) {
            if (known < 0)
                known = readSampleRate(isInput, &sampleRate) ? 1 : 0;
            // Leaves before showBlockChain, so the caller gets false and the row's visibility
            // stays as it was.
            if (known == 0)
                return false;
            // The parameter counts samples, so it is divided by the rate; a rate of 0 gives 0
            // seconds instead of a division by zero.
            seconds = sampleRate > 0 ? float(item->paramInt2()) / float(sampleRate) : 0.0f;
        }
        setBlockButtonStyle(blocks.at(at), item->getType(), item->paramInt1(), item->paramInt5(), seconds,
                            item->isBypass(), item->paramByte1());
    }
    // Gets the full length of the chain; showBlockChain limits it to the buttons that exist.
    showBlockChain(isInput, row, n);
    return true;
}

void DspDiagramForm::makeWholeChain(bool isInput, int r)
{
    const int ch = m_idStart + r;
    const CBaseChannel *channel = isInput ? static_cast<CBaseChannel *>(inputs.value(ch))
                                          : static_cast<CBaseChannel *>(outputs.value(ch));
    const QList<QList<QPushButton *>> &rows = isInput ? inputBlockBts : outputBlockBts;
    // The tests run from left to right, so r is checked before rows.at(r) is read. A row whose
    // blocks are all made already is left as it is, without a new layout.
    if (!channel || r < 0 || r >= rows.size() || rows.at(r).size() >= channel->itemCount())
        return;
    DiagramStripBase *strip = isInput ? static_cast<DiagramStripBase *>(inputForms.at(r))
                                      : static_cast<DiagramStripBase *>(outputForms.at(r));
    {
        // In a scope of its own so that the strip is shown again before the layouts below are
        // activated; by then the blocks are certain to have changed, hence true.
        const QuietStrip quiet(strip, true);
        fitChain(isInput, r, channel->itemCount());
        holdChainTail(isInput, r, channel, channel->itemCount());
        refreshBlockData(isInput, r, ch);
        setBlockButtonNames(isInput ? 0 : 1, r);
        setAddButtonNames(isInput ? 0 : 1, r);
    }
    // Placed now: the caller reads the blocks' positions.
    strip->layout()->activate();
    // Outer layout first: it gives the row widget its size, and the row's own layout then places
    // the blocks inside it.
    strip->rowLayout()->activate();
}
