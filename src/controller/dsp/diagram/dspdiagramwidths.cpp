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

#include <QBoxLayout>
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
    const Look look{item->getType(), item->paramInt1(), item->paramInt5(), secondsBits, item->paramByte1()};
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
    QStringList a;
    QStringList b;
    QString model;
    int sampleRate = 0;
    const bool known = readNames(channel->isInput(), &a, &b, &model, &sampleRate);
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
    if (drawn >= n)
        return n;
    // The chain starts at the strip's fixed end (left for inputs, right for outputs, which run
    // right to left); it must reach the far edge of the view, with half a view to spare for
    // geometry not laid out yet.
    const QWidget *strip = isInput ? static_cast<QWidget *>(inputForms.at(r)) : outputForms.at(r);
    const QWidget *contents = scrollArea->widget();
    const int left = scrollArea->horizontalScrollBar()->value();
    const int view = qMax(scrollArea->viewport()->width(), width());
    const int x = strip->mapTo(contents, QPoint(0, 0)).x();
    int reach = view; // columns not laid out yet: one view from the fixed end
    if (!m_chainGeometryStale) {
        // A strip wholly outside the view needs no new block.
        if (x + strip->width() <= left || x >= left + view)
            return drawn;
        reach = (isInput ? left + view - x : x + strip->width() - left) + view / 2;
    }
    QStringList a;
    QStringList b;
    QString model;
    int sampleRate = 0;
    const bool known = readNames(isInput, &a, &b, &model, &sampleRate);
    const QList<CBaseItem *> items = channel->getItems();
    int along = 0;
    int k = 0;
    // Outputs: the block nearest the fixed end is the chain's last.
    for (; k < n && along < reach; ++k) {
        const int w = blockWidth(items.at(isInput ? k : n - 1 - k), known, sampleRate);
        along += qMax(1, w) + px(15);
    }
    return qMax(drawn, qMin(n, k + 1));
}

void DspDiagramForm::holdChainTail(bool isInput, int r, const CBaseChannel *channel, int drawn)
{
    QList<QList<QSpacerItem *>> &tails = isInput ? m_inputTails : m_outputTails;
    while (tails.size() <= r)
        tails.append(QList<QSpacerItem *>());
    DiagramStripBase *strip = isInput ? static_cast<DiagramStripBase *>(inputForms.at(r))
                                      : static_cast<DiagramStripBase *>(outputForms.at(r));
    QBoxLayout *layout = strip->rowLayout();
    const int n = channel ? channel->itemCount() : 0;
    QList<QSpacerItem *> &tail = tails[r];
    const int wanted = drawn < n ? 2 * (n - drawn) : 0;
    if (tail.isEmpty() && wanted == 0)
        return;
    QStringList a;
    QStringList b;
    QString model;
    int sampleRate = 0;
    const bool known = readNames(isInput, &a, &b, &model, &sampleRate);
    // Each block not made: its line (or "+" in custom mode), then its button, which may grow as a
    // button does.
    const int at = (isInput ? 3 : 4) + 3 * (isInput ? inputBlockBts : outputBlockBts).at(r).size();
    while (tail.size() > wanted) {
        QSpacerItem *spacer = tail.takeLast();
        layout->removeItem(spacer);
        delete spacer;
    }
    while (tail.size() < wanted) {
        auto *spacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        layout->insertItem(at + tail.size(), spacer);
        tail.append(spacer);
    }
    const QList<CBaseItem *> items = channel ? channel->getItems() : QList<CBaseItem *>();
    for (int k = drawn; k < n; ++k) {
        const int w = qMax(0, blockWidth(items.at(isInput ? k : n - 1 - k), known, sampleRate));
        tail.at(2 * (k - drawn))->changeSize(px(15), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        tail.at(2 * (k - drawn) + 1)->changeSize(w, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    }
    layout->invalidate();
}

void DspDiagramForm::growChainsToView()
{
    m_chainGeometryStale = false;
    if (!m_dspData || !isUiInited)
        return;
    bool growIn = false;
    bool growOut = false;
    for (int r = 0; r < inputForms.size() && !growIn; ++r) {
        const CInputChannel *channel = inputs.value(m_idStart + r);
        growIn = channel && !inputForms.at(r)->isHidden() &&
                 blocksToDraw(true, r, channel) > inputBlockBts.at(r).size();
    }
    for (int r = 0; r < outputForms.size() && !growOut; ++r) {
        const COutputChannel *channel = outputs.value(m_idStart + r);
        growOut = channel && !outputForms.at(r)->isHidden() &&
                  blocksToDraw(false, r, channel) > outputBlockBts.at(r).size();
    }
    if (growIn)
        refreshInput();
    if (growOut)
        refreshOutput();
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
