// The EQ and crossover editor's graphs: the magnitude and phase charts, the handles on the
// magnitude graph and the value label beside them.

#include "app/appglobals.h"
#include "dsp/editors/core/eqeditorrules.h"
#include "dsp/editors/dspeqhlpblockform.h"
#include "dsp/editors/dspeqsingleform.h"
#include "dsp/editors/mbtn.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/ceqitem.h"
#include "dsp/model/chlpfitem.h"
#include "dsp/response/eqresponse.h"
#include "dsp/response/freqscale.h"
#include "truncint.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplineSeries>

#include <cmath>

using namespace QtCharts;
using namespace EqEditorRules;

namespace {

// The size follows newAdjScale but never drops below 1, since Qt rejects a pixel size of zero or
// less. makeChartView() measures its margins with this same font, so a change here moves the room
// left for the outer labels too.
QFont axisFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setWeight(75);
    f.setPixelSize(std::max(1, int(13 * newAdjScale)));
    return f;
}

// Labels sit exactly on their values rather than between two category borders. QCategoryAxis
// ignores a label that repeats or whose value is not above the previous one, so the lists passed
// in must be unique and ascending.
QCategoryAxis *categoryAxis(double min, double max, const QList<QPair<QString, double>> &labels)
{
    auto *axis = new QCategoryAxis;
    axis->setRange(min, max);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (const auto &l : labels)
        axis->append(l.first, l.second);
    axis->setLabelsFont(axisFont());
    axis->setLabelsColor(QColor(200, 200, 200));
    axis->setGridLineColor(QColor(70, 70, 80));
    axis->setLinePenColor(QColor(85, 85, 85));
    return axis;
}

int truncated(double v)
{
    return truncToInt(v);
}

} // namespace

// Builds either chart; `phase` selects only the vertical axis and the object name. Both share the
// frequency axis and the geometry, so the two graphs line up. The series belongs to the chart and
// the view to `parent`, so the pointer handed out through seriesOut stays valid only as long as
// that view.
QChartView *DspEqHlpBlockForm::makeChartView(QWidget *parent, bool phase, QSplineSeries **seriesOut)
{
    auto *chart = new QChart;
    chart->setTheme(QChart::ChartThemeDark);
    chart->setTitle(QString());
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    // The end labels stand centred on the plot's edges: room above for the top one ("+18"), which
    // would else sit half under the frame's title bar, and on the right for "20K", which the
    // graph area's edge would cut.
    const QFontMetrics fm(axisFont());
    chart->setMargins(QMargins(0, fm.height() / 2 + 1, fm.horizontalAdvance(QStringLiteral("20K")) / 2 + 1, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);

    // Placeholder points: 240 lies above both vertical ranges, which end at 180, so no line shows
    // in the plot until a refresh replaces them.
    auto *series = new QSplineSeries;
    for (int i = 0; i < 100; ++i)
        series->append(i, 240);
    QPen pen(QColor(39, 151, 255));
    pen.setWidth(std::max(1, int(2 * newAdjScale)));
    series->setPen(pen);
    chart->addSeries(series);

    // The axis itself is linear and carries log10 of the frequency, so every plotted x value must
    // be a logarithm as well: 1000 Hz belongs at 3.0. The range runs slightly past 20 Hz and 20
    // kHz on both sides.
    QCategoryAxis *x = categoryAxis(std::log10(19.7), std::log10(20200.0),
                                    {{QStringLiteral("20Hz"), std::log10(20.0)},
                                     {QStringLiteral("50Hz"), std::log10(50.0)},
                                     {QStringLiteral("100Hz"), std::log10(100.0)},
                                     {QStringLiteral("200Hz"), std::log10(200.0)},
                                     {QStringLiteral("500Hz"), std::log10(500.0)},
                                     {QStringLiteral("1KHz"), std::log10(1000.0)},
                                     {QStringLiteral("2KHz"), std::log10(2000.0)},
                                     {QStringLiteral("5KHz"), std::log10(5000.0)},
                                     {QStringLiteral("10KHz"), std::log10(10000.0)},
                                     {QStringLiteral("20K"), std::log10(20000.0)}});
    // Phase is plotted in degrees, magnitude in tenths of a decibel: the label "+6" stands at 60.
    // refreshGraph() multiplies by 10 to match, so the two must change together.
    QCategoryAxis *y = phase ? categoryAxis(-180, 180,
                                            {{QStringLiteral("-180"), -180},
                                             {QStringLiteral("-135"), -135},
                                             {QStringLiteral("-90"), -90},
                                             {QStringLiteral("-45"), -45},
                                             {QStringLiteral("0°"), 0},
                                             {QStringLiteral("+45"), 45},
                                             {QStringLiteral("+90"), 90},
                                             {QStringLiteral("+135"), 135},
                                             {QStringLiteral("+180"), 180}})
                             : categoryAxis(-300, 180,
                                            {{QStringLiteral("-30"), -300},
                                             {QStringLiteral("-24"), -240},
                                             {QStringLiteral("-18"), -180},
                                             {QStringLiteral("-12"), -120},
                                             {QStringLiteral("-6"), -60},
                                             {QStringLiteral("0dB"), 0},
                                             {QStringLiteral("+6"), 60},
                                             {QStringLiteral("+12"), 120},
                                             {QStringLiteral("+18"), 180}});
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Attaching works only once both the series and the axes are in the chart, hence after
    // addSeries() and addAxis().
    series->attachAxis(x);
    series->attachAxis(y);

    auto *view = new QChartView(chart, parent);
    view->setObjectName(phase ? QStringLiteral("phaseChartView") : QStringLiteral("magnitudeChartView"));
    view->setStyleSheet(QStringLiteral("QChartView{border:none;background:transparent;}"));
    view->setRenderHint(QPainter::Antialiasing);
    // Kept inside the graph area so the axis labels are not cut off at its edges.
    view->setGeometry(-2, 18, 798, 271);
    *seriesOut = series;
    return view;
}

// Creates the magnitude view, then the value label, then one handle for each block or band that
// exists. Later siblings are stacked on top, so the view has to come first or it would cover the
// handles.
void DspEqHlpBlockForm::initMagnitudeChart()
{
    magView = makeChartView(eqdrawwidget, false, &magSeries);

    valueLabel = new QLabel(QStringLiteral("189.3Hz\n6.0dB\nwd:1.5"), eqdrawwidget);
    valueLabel->setObjectName(QStringLiteral("valueLabel"));
    valueLabel->setStyleSheet(
        QStringLiteral("QLabel{color:rgb(41, 122, 255);background-color:rgba(0,0,0,0.6);border:none;}"));
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(11);
    valueLabel->setFont(f);
    // Parked fully left of the visible area (x from -100 to -50) until moveValueLabel() first
    // places it, so the sample text is not seen.
    valueLabel->setGeometry(-100, 20, 50, 40);

    // The index tells the drag slots what a handle stands for: 0 is the high-pass, 1 to 99 are the
    // bands counted from one, 100 is the low-pass. eq_drag_moved() and showValueText() decode the
    // same numbers, which leaves room for at most 99 bands.
    const auto makeHandle = [this](int index, const QPoint &at) {
        auto *h = new Mbtn(eqdrawwidget, index);
        h->move(at);
        connect(h, &Mbtn::pressed, this, &DspEqHlpBlockForm::eq_drag_pressed);
        connect(h, &Mbtn::moved, this, &DspEqHlpBlockForm::eq_drag_moved);
        return h;
    };
    if (hpfItem)
        hpfHandle = makeHandle(0, QPoint(truncated(graphX(double(hpfItem->paramFloat4())) / 1.3), 108));
    if (lpfItem)
        lpfHandle = makeHandle(100, QPoint(truncated(graphX(double(lpfItem->paramFloat4())) / 1.3), 108));
    // Band i gets handle index i + 1 but stays at position i in bandHandles, so placeBandHandle()
    // can look it up by the plain band number.
    if (eqItem) {
        const QList<CEqItem *> bands = eqItem->getEqItems();
        for (int i = 0; i < bands.size(); ++i) {
            const CEqItem *b = bands.at(i);
            bandHandles.append(makeHandle(i + 1, QPoint(truncated(graphX(double(b->paramFloat3())) / 1.3),
                                                        truncated(graphY(double(b->paramFloat2())) / 1.3))));
        }
    }
    // Neither cut-off handle may pass the other, from the first appearance on (pixels after the
    // frame's scaling).
    if (hpfHandle && lpfHandle) {
        hpfHandle->setMaxX(truncated(graphX(double(lpfItem->paramFloat4())) * newAdjScale));
        lpfHandle->setMinX(truncated(graphX(double(hpfItem->paramFloat4())) * newAdjScale));
    }
}

void DspEqHlpBlockForm::initPhaseChart()
{
    phsView = makeChartView(phasedrawwidget, true, &phsSeries);
}

// Recomputes the whole curve from the current items, so a new value must be stored in its item
// before this is called. A response of +6 dB at 1000 Hz becomes the point (3.0, 60), level with
// the "+6" label.
void DspEqHlpBlockForm::refreshGraph()
{
    const EqResponse::CurveInput in = curveInput(eqItem, hpfItem, lpfItem);
    const std::vector<double> db = EqResponse::magnitudeCurve(in);
    const std::vector<double> &grid = EqResponse::magnitudeGrid();
    QVector<QPointF> points;
    points.reserve(int(grid.size()));
    for (size_t i = 0; i < grid.size(); ++i)
        points.append(QPointF(std::log10(grid[i]), 10.0 * db[i]));
    // Swapping all points at once makes the chart update once instead of after each point.
    magSeries->replace(points);
    // The phase curve is skipped while its area is hidden and may then be out of date, so code
    // that shows the area has to call refreshPhaseGraph() itself.
    if (phasedrawwidget->isVisible())
        refreshPhaseGraph();
}

// Works like refreshGraph() on the phase grid; the curve arrives in radians and is turned into
// degrees for the axis, so pi/2 is drawn at 90.
void DspEqHlpBlockForm::refreshPhaseGraph()
{
    const EqResponse::CurveInput in = curveInput(eqItem, hpfItem, lpfItem);
    const std::vector<double> phase = EqResponse::phaseCurve(in);
    const std::vector<double> &grid = EqResponse::phaseGrid();
    QVector<QPointF> points;
    points.reserve(int(grid.size()));
    for (size_t i = 0; i < grid.size(); ++i)
        points.append(QPointF(std::log10(grid[i]), phase[i] * 180.0 / M_PI));
    phsSeries->replace(points);
}

// `k` is the scale from graph units to the pixels in use. A band without an item or a handle is
// skipped silently.
void DspEqHlpBlockForm::placeBandHandle(int band, double k)
{
    const CEqItem *b = eqItem ? eqItem->getEqItem(band) : nullptr;
    if (!b || band >= bandHandles.size())
        return;
    bandHandles.at(band)->move(bandHandlePos(double(b->paramFloat3()), double(b->paramFloat2()), k));
}

void DspEqHlpBlockForm::placeCutoffHandle(Mbtn *handle, const CHlpfItem *item, double k)
{
    if (handle && item)
        handle->move(cutoffHandlePos(double(item->paramFloat4()), k));
}

// For cut-off changes that did not come from dragging: the handle is first put where the stored
// frequency belongs. A drag calls applyHighPass() directly and leaves the handle's position alone.
void DspEqHlpBlockForm::moveHighPassHandle()
{
    placeCutoffHandle(hpfHandle, hpfItem, newAdjScale);
    applyHighPass();
}

void DspEqHlpBlockForm::moveLowPassHandle()
{
    placeCutoffHandle(lpfHandle, lpfItem, newAdjScale);
    applyLowPass();
}

// Carries a cut-off already stored in hpfItem to everything that depends on it: label, the other
// handle's limit, curve and sendCrossover(). All of it reads the item, so calling this before
// storing the frequency would show and pass on the old one.
void DspEqHlpBlockForm::applyHighPass()
{
    if (!hpfItem)
        return;
    const QPoint at = cutoffHandlePos(double(hpfItem->paramFloat4()), newAdjScale);
    moveValueLabel(at.x(), at.y());
    showValueText(0);
    // The low-pass handle may not be dragged left of the new high-pass position. With no low-pass
    // block there is no handle to limit.
    if (lpfHandle)
        lpfHandle->setMinX(at.x());
    refreshGraph();
    sendCrossover(hpfItem, hpfProcIndex, hpfFlag);
}

// Mirror of applyHighPass(): here the low-pass position becomes the right-hand limit of the
// high-pass handle.
void DspEqHlpBlockForm::applyLowPass()
{
    if (!lpfItem)
        return;
    const QPoint at = cutoffHandlePos(double(lpfItem->paramFloat4()), newAdjScale);
    moveValueLabel(at.x(), at.y());
    showValueText(100);
    if (hpfHandle)
        hpfHandle->setMaxX(at.x());
    refreshGraph();
    sendCrossover(lpfItem, lpfProcIndex, lpfFlag);
}

void DspEqHlpBlockForm::moveValueLabel(int x, int y)
{
    valueLabel->setGeometry(valueLabelRect(x, y, newAdjScale));
    // The handles were created after the label and would otherwise cover it.
    valueLabel->raise();
}

// Takes a handle index, not a band number: 3 shows band 2, anything below 1 the high-pass,
// anything above 99 the low-pass. If the item does not exist, the previous text stays.
void DspEqHlpBlockForm::showValueText(int index)
{
    if (index >= 1 && index <= 99) {
        const CEqItem *b = eqItem ? eqItem->getEqItem(index - 1) : nullptr;
        if (b)
            valueLabel->setText(bandValueText(b->paramFloat3(), b->paramFloat2(), b->paramFloat4()));
    } else if (index < 1) {
        if (hpfItem)
            valueLabel->setText(cutoffValueText(hpfItem->paramFloat4()));
    } else if (lpfItem) {
        valueLabel->setText(cutoffValueText(lpfItem->paramFloat4()));
    }
}

// Pressing only shows the handle's values; nothing is stored or sent until it moves.
void DspEqHlpBlockForm::eq_drag_pressed(int x, int y, int bandIndex)
{
    moveValueLabel(x, y);
    showValueText(bandIndex);
}

// Turns the handle's pixel position back into frequency and gain and stores them in the item
// behind it. Each branch asks mayChange() before touching a control or an item, so a refused drag
// alters no value. The gain counts for bands only; cut-off handles use just the frequency.
void DspEqHlpBlockForm::eq_drag_moved(int x, int y, int bandIndex)
{
    const double f = dragFreq(x, newAdjScale);
    const double g = dragGain(y, newAdjScale);
    qDebug() << "eq drag" << bandIndex << f << g;
    if (bandIndex < 1) {
        if (!hpfItem || !mayChange())
            return;
        {
            // Slider and field are set silently. Otherwise their own slots would handle the same
            // change again, and the slider can only hand back a whole-number position instead of
            // the dragged frequency.
            const QSignalBlocker b1(sld_hpf);
            const QSignalBlocker b2(sp_hpf);
            sld_hpf->setValue(freqToSlider(f));
            sp_hpf->setValue(f);
        }
        hpfItem->setParamFloat4(float(f));
        applyHighPass();
    } else if (bandIndex <= 99) {
        const int band = bandIndex - 1;
        if (!bandValid(band) || !mayChange())
            return;
        CEqItem *b = eqItem->getEqItem(band);
        b->setParamFloat3(float(f));
        b->setParamFloat2(float(g));
        // The strip reloads from the band with its signals blocked, so the only report of this
        // move is the slot_updateEqProcByDrag() call below.
        bandStrips.at(band)->refresh();
        // The drag has been allowed, so it joins the values a later refused change falls back to.
        // Without this, such a refusal would throw the band back to where it was before the drag.
        // Type, width and bypass cannot change by dragging and are left as recorded.
        if (band < acceptedBands.size()) {
            acceptedBands[band].freq = b->paramFloat3();
            acceptedBands[band].gain = b->paramFloat2();
        }
        slot_updateEqProcByDrag(band);
    } else {
        if (!lpfItem || !mayChange())
            return;
        {
            const QSignalBlocker b1(sld_lpf);
            const QSignalBlocker b2(sp_lpf);
            sld_lpf->setValue(freqToSlider(f));
            sp_lpf->setValue(f);
        }
        lpfItem->setParamFloat4(float(f));
        applyLowPass();
    }
}
