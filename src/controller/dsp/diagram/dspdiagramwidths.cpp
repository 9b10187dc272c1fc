// The diagram's chain widths: each block look measured once, the columns sized for the longest
// chain, and the blocks of a long chain made only up to the edge of the view.
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/formdspdiagramstrip.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "dsp/diagram/core/diagramlayout.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "shell/myverticalscrollbar.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>

#include <cstring>
#include <unordered_map>

namespace {

int px(double v)
{
    return int(v * newAdjScale);
}

// Blocks that draw the same label measure the same: each look is measured once, not once per
// block (the probe's style is parsed at every change).
struct Look
{
    int type;
    int bands;
    int maxTaps;
    quint32 secondsBits;
    bool isHpf;
    bool operator==(const Look &o) const
    {
        return type == o.type && bands == o.bands && maxTaps == o.maxTaps && secondsBits == o.secondsBits &&
               isHpf == o.isHpf;
    }
};

struct LookHash
{
    size_t operator()(const Look &l) const
    {
        return ((size_t(uint(l.type)) * 1000003u ^ size_t(uint(l.bands))) * 1000003u ^
                size_t(uint(l.maxTaps))) *
                   1000003u ^
               size_t(l.secondsBits) * 31u ^ size_t(l.isHpf);
    }
};

std::unordered_map<Look, int, LookHash> &measuredWidths()
{
    static std::unordered_map<Look, int, LookHash> widths;
    return widths;
}

} // namespace

int DspDiagramForm::blockWidth(const CBaseItem *item, bool known, int sampleRate)
{
    float seconds = 0.0f;
    if (item->getType() == CBaseItem::Delay) {
        if (!known)
            return -1;
        seconds = sampleRate > 0 ? float(item->paramInt2()) / float(sampleRate) : 0.0f;
    }
    quint32 secondsBits = 0;
    std::memcpy(&secondsBits, &seconds, sizeof secondsBits);
    // Only the parameters a label shows tell looks apart.
    const int type = item->getType();
    const Look look{type, type == CBaseItem::Eq ? item->paramInt1() : 0,
                    type == CBaseItem::Fir ? item->paramInt5() : 0, secondsBits,
                    type == CBaseItem::Hlpf ? item->paramByte1() : true};
    auto &widths = measuredWidths();
    auto width = widths.find(look);
    if (width == widths.end()) {
        setBlockButtonStyle(minWidth_bt, look.type, look.bands, look.maxTaps, seconds, false, look.isHpf);
        minWidth_bt->adjustSize();
        width = widths.emplace(look, minWidth_bt->width()).first;
    }
    return width->second;
}

void DspDiagramForm::checkMeasures()
{
    // The measures hold for one scale, font and language, which the fingerprint names.
    static QString measuredFor;
    QString fingerprint = QString::number(newAdjScale) + QLatin1Char('/') + minWidth_bt->font().key();
    for (int type = CBaseItem::NoiseGate; type <= CBaseItem::Ducker; ++type) {
        QString kind;
        fingerprint += QLatin1Char('/') + blockLabel(type, 1, 1, 1.0f, true, &kind);
    }
    if (fingerprint != measuredFor || measuredWidths().size() > 4096) {
        measuredWidths().clear(); // a new look, or many delay lengths
        measuredFor = fingerprint;
    }
}

int DspDiagramForm::chainWidth(const CBaseChannel *channel, bool *ok)
{
    int sampleRate = 0;
    const bool known = readSampleRate(channel->isInput(), &sampleRate);
    checkMeasures();
    int total = 0;
    for (CBaseItem *item : channel->getItems()) {
        const int w = blockWidth(item, known, sampleRate);
        if (w < 0) {
            *ok = false;
            return 0;
        }
        total = int(total + w + 15 * newAdjScale);
    }
    *ok = true;
    return total;
}

int DspDiagramForm::blocksToDraw(bool isInput, int r, const CBaseChannel *channel)
{
    const int n = channel->itemCount();
    const QList<QPushButton *> &made = (isInput ? inputBlockBts : outputBlockBts).at(r);
    const int drawn = qMin(int(made.size()), n);
    if (drawn >= n || m_deferBlocks)
        return drawn;
    // The chain starts at the strip's fixed end (left for inputs, right for outputs, which run
    // right to left) and must reach the far edge of the view: the block made last starts at or
    // past it, a margin for the first steps of a scroll (a scroll makes the blocks it brings).
    const DiagramStripBase *strip = isInput ? static_cast<DiagramStripBase *>(inputForms.at(r))
                                            : static_cast<DiagramStripBase *>(outputForms.at(r));
    const QWidget *contents = scrollArea->widget();
    const int left = scrollArea->horizontalScrollBar()->value();
    const int view = qMax(scrollArea->viewport()->width(), width());
    const int x = strip->mapTo(contents, QPoint(0, 0)).x();
    int sampleRate = 0;
    const bool known = readSampleRate(isInput, &sampleRate);
    const QList<CBaseItem *> items = channel->getItems();
    // How many blocks from the fixed end it takes to cover reach. Outputs: the block nearest the
    // fixed end is the chain's last.
    const auto cover = [&](int reach) {
        int along = 0;
        int k = 0;
        for (; k < n && along < reach; ++k)
            along += qMax(1, blockWidth(items.at(isInput ? k : n - 1 - k), known, sampleRate)) + px(15);
        return qMin(n, k + 1);
    };
    // A chain that fits in one view (the usual ones) is made whole wherever its row is; only a
    // longer one waits for its part of the row to come into view.
    const int oneView = cover(view);
    if (oneView >= n || m_chainGeometryStale)
        return qMax(drawn, oneView); // columns not laid out yet: one view from the fixed end
    if (x + strip->width() <= left || x >= left + view)
        return drawn;
    const int toFarEdge = isInput ? left + view - x : x + strip->width() - left;
    return qMax(drawn, cover(toFarEdge - qMax(0, strip->chainOffset())));
}

void DspDiagramForm::holdChainTail(bool isInput, int r, const CBaseChannel *channel, int drawn)
{
    // Spacers never take a share of spare width, so one spacer holds the place of every block not
    // made (with its gap) as well as a spacer per block did.
    QSpacerItem *tail = (isInput ? m_inputTails : m_outputTails).at(r);
    const int n = channel ? channel->itemCount() : 0;
    int width = 0;
    if (drawn < n) {
        int sampleRate = 0;
        const bool known = readSampleRate(isInput, &sampleRate);
        const QList<CBaseItem *> items = channel->getItems();
        for (int k = drawn; k < n; ++k)
            width += px(15) + qMax(0, blockWidth(items.at(isInput ? k : n - 1 - k), known, sampleRate));
    }
    if (tail->sizeHint().width() == width)
        return;
    tail->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    DiagramStripBase *strip = isInput ? static_cast<DiagramStripBase *>(inputForms.at(r))
                                      : static_cast<DiagramStripBase *>(outputForms.at(r));
    strip->rowLayout()->invalidate();
}

void DspDiagramForm::growChainsToView()
{
    if (m_deferBlocks)
        return;
    m_chainGeometryStale = false;
    if (!m_dspData || !isUiInited)
        return;
    // Only the rows that need more blocks are drawn again.
    const int first = verticalScrollBar->isHidden() ? 0 : verticalScrollBar->value();
    for (int r = 0; r < inputForms.size(); ++r) {
        const CInputChannel *channel = inputs.value(first + r);
        if (channel && !inputForms.at(r)->isHidden() &&
            blocksToDraw(true, r, channel) > inputBlockBts.at(r).size())
            drawChain(true, r, first + r, channel);
    }
    for (int r = 0; r < outputForms.size(); ++r) {
        const COutputChannel *channel = outputs.value(first + r);
        if (channel && !outputForms.at(r)->isHidden() &&
            blocksToDraw(false, r, channel) > outputBlockBts.at(r).size())
            drawChain(false, r, first + r, channel);
    }
}

bool DspDiagramForm::settleColumns()
{
    QWidget *contents = scrollArea->widget();
    if (!contents->isVisible())
        return false;
    // The contents learn the columns' widths, the scroll area sizes them, then each level places
    // the one below it; the posted layout requests find nothing left to do.
    totalWidget->updateGeometry();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scrollArea, &request);
    for (QWidget *w : {contents, totalWidget, input_widget, output_widget}) {
        if (QLayout *layout = w->layout())
            layout->activate();
    }
    return true;
}

int DspDiagramForm::getMinInputWidth()
{
    const DiagramIndex ix = DiagramIndex::of(boundData());
    if (ix.inputRows() == 0 || inputForms.isEmpty())
        return 0;
    FormDspDiagramInput *strip = inputForms.first();
    const int base = strip->minStripWidth();
    int widest = 0;
    for (int j = 0; j < ix.inputRows(); ++j) {
        int total = base;
        int local = -1;
        switch (ix.inputKind(j, &local)) {
        case DiagramIndex::Channel: {
            bool ok = true;
            total += chainWidth(inputs.value(local), &ok);
            if (!ok)
                return 0;
            break;
        }
        case DiagramIndex::AutoMixer:
            strip->showNodeButtons(false, tr("AutoMixer"), false);
            total += strip->ctrlWidgetWidth();
            break;
        case DiagramIndex::Aec:
            strip->showNodeButtons(false, tr("AEC"), true);
            total += strip->ctrlWidgetWidth();
            break;
        case DiagramIndex::None:
            break;
        }
        widest = qMax(widest, total);
    }
    return widest;
}

int DspDiagramForm::getMinOutputWidth()
{
    if (outputs.isEmpty() || outputForms.isEmpty())
        return 0;
    const int base = outputForms.first()->minStripWidth();
    int widest = 0;
    for (COutputChannel *ch : outputs) {
        bool ok = true;
        const int w = chainWidth(ch, &ok);
        if (!ok)
            return 0;
        widest = qMax(widest, base + w);
    }
    return widest;
}

int DspDiagramForm::getMaxChWidth(bool isInput)
{
    const CBaseChannel *first = isInput ? static_cast<CBaseChannel *>(inputs.value(0))
                                        : static_cast<CBaseChannel *>(outputs.value(0));
    DiagramStripBase *strip = isInput ? static_cast<DiagramStripBase *>(inputForms.value(0))
                                      : static_cast<DiagramStripBase *>(outputForms.value(0));
    if (!first || !strip)
        return 0;
    bool ok = true;
    const int w = chainWidth(first, &ok);
    return ok ? strip->minStripWidth() + w : 0;
}
