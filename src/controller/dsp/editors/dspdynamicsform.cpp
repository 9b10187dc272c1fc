/*
 * Runs one editor for two kinds of block, compressor and expander, with threshold, ratio, attack
 * and release, a transfer curve and two meters. The kind selects some of the geometry, the block
 * field that holds the ratio and the curve function. Value slots store into the block and send it,
 * and those for threshold and ratio then redraw the curve from the block. Status replies for the
 * reduction meter are handled here, while other replies go to the base class.
 */
#include "dsp/editors/dspdynamicsform.h"

#include "app/appglobals.h"
#include "dsp/editors/core/dynamicscurve.h"
#include "dsp/model/cbaseitem.h"
#include "truncint.h"

#include <QDebug>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cmath>

using namespace DynamicsCurve;
using namespace QtCharts;

namespace {

// Rounds to the nearest pixel, halves away from zero: 6.5 gives 7 at scale 1, and 9.75 gives 10 at
// scale 1.5.
int scaled(double v)
{
    return int(std::lround(newAdjScale * v));
}

QString horizontalSliderStyle()
{
    return QStringLiteral("QSlider{border:none;background:transparent;}"
                          "QSlider::groove:horizontal {height: %1px;left: 5px; right: 5px;}"
                          "QSlider::handle:horizontal {image: url(:/pic/hor_sld_handle.png);width: %2px;"
                          "margin: -4px -7px;}"
                          "QSlider::sub-page:horizontal {background: #3f51b5;}"
                          "QSlider::add-page:horizontal {background: rgba(38,37,46, 1);}")
        .arg(scaled(6.5))
        .arg(scaled(13));
}

int truncated(double v)
{
    return truncToInt(v);
}

} // namespace

// The part above the zero-height handle is coloured, so at -15 on a -60 to 0 scale the top quarter
// is filled. The single argument replaces both %1 markers and keeps the bar centred.
QString DspDynamicsForm::reductionMeterStyle()
{
    const int inset = scaled(5 * 1.3);
    return QStringLiteral("QSlider{border:none;background:transparent;}"
                          "QSlider::groove:vertical {background: white;left: %1px; right: %1px;}"
                          "QSlider::handle:vertical {height: 0px;}"
                          "QSlider::sub-page:vertical {background: #3f51b5;}"
                          "QSlider::add-page:vertical {background: #444444;}")
        .arg(inset);
}

// The order matters. The controls must exist before connectSlotsByName looks for them, and their
// ranges must be set before it, since setRange(100, 6000) moves a new release slider from 0 to 100
// and would write that into the block. The chart comes before updateUI, because drawCurve does
// nothing without a series.
DspDynamicsForm::DspDynamicsForm(QWidget *parent, CDeviceDspData *data, int ch, int proc, bool input,
                                 Kind kind)
    : BlockEditorConventions(parent, data, ch, proc, input)
    , m_kind(kind)
{
    buildForm();
    slider_reduce->setValue(0);
    initChart();
    QMetaObject::connectSlotsByName(this);
    updateUI();
}

void DspDynamicsForm::buildForm()
{
    const bool expander = m_kind == Kind::Expander;
    resize(320, 321);
    setStyleSheet(lightFrameStyle());
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 0, 320, 321);
    widget->setStyleSheet(darkStyle());

    chartview = new QWidget(widget);
    chartview->setObjectName(QStringLiteral("chartview"));
    chartview->setGeometry(30, 26, 200, 180);
    chartview->setStyleSheet(QStringLiteral("border:none;"));

    pushButton = addBypassButton(widget, QRect(238, 29, 61, 23));

    // Meters: level fills from the bottom, reduction hangs from the top.
    const QSize meterSize = expander ? QSize(16, 91) : QSize(15, 91);
    const int meterY = expander ? 83 : 80;
    const int levelX = 242;
    const int reduceX = expander ? 287 : 288;
    addLabel(widget, tr("Volume"), QRect(levelX - 16, 58, 48, 20), Qt::AlignCenter);
    addLabel(widget, tr("Reduce"), QRect(reduceX - 16, 58, 48, 20), Qt::AlignCenter);
    // Each meter starts empty: -60 for the level, which fills upwards, and 0 for the reduction,
    // which fills downwards.
    slider_volume = addMeter("slider_volume", QPoint(levelX, meterY), meterSize, -60, meterStyle());
    slider_reduce = addMeter("slider_reduce", QPoint(reduceX, meterY), meterSize, 0, reductionMeterStyle());
    lab_volume = addLabel(widget, QString(), QRect(levelX - 16, 173, 48, 14), Qt::AlignCenter);
    lab_volume->setObjectName(QStringLiteral("lab_volume"));
    lab_reduce = addLabel(widget, QString(), QRect(reduceX - 16, 173, 48, 14), Qt::AlignCenter);
    lab_reduce->setObjectName(QStringLiteral("lab_reduce"));
    addLabel(widget, QStringLiteral("dBFS"), QRect(levelX - 16, 187, 48, 14), Qt::AlignCenter);
    addLabel(widget, QStringLiteral("dB"), QRect(reduceX - 16, 187, 48, 14), Qt::AlignCenter);
    // Only the level meter is handed to the base class; handleMessage sets the reduction meter
    // itself.
    setLevelMeter(slider_volume, lab_volume);

    addRow(215, tr("Threshold"), QStringLiteral("dBFS"));
    // The slider's 1001 positions equal the number of tenths from -100.0 to 0.0 in the box.
    slider_threshold = addRowSlider("slider_threshold", 215, 0, 1000, 1);
    ds_threshold = addRowBox("ds_threshold", 215, -100.0, 0.0, 1, 0.1);

    addRow(240, tr("Ratio"), QString());
    // The position is an index into the ratio table, not a ratio, so the last one is kRatioCount -
    // 1. A label takes the place of a box because the user can choose table entries only.
    slider_ratio = addRowSlider("slider_ratio", 240, 0, kRatioCount - 1, 1);
    lab_ratio = addLabel(widget, QString(), expander ? QRect(236, 239, 41, 20) : QRect(229, 240, 54, 22),
                         Qt::AlignCenter);
    lab_ratio->setObjectName(QStringLiteral("lab_ratio"));

    addRow(266, tr("Attack"), QStringLiteral("ms"));
    slider_attack = addRowSlider("slider_attack", 266, 1, 100, 1);
    ds_attack = addRowBox("ds_attack", 266, 1, 100, 0, 1);

    addRow(291, tr("Release"), QStringLiteral("ms"));
    // The step of 10 applies to the keys and the box arrows; dragging the slider or typing can
    // give any whole millisecond from 100 to 6000.
    slider_release = addRowSlider("slider_release", 291, 100, 6000, 10);
    ds_release = addRowBox("ds_release", 291, 100, 6000, 0, 10);
}

void DspDynamicsForm::addRow(int y, const QString &caption, const QString &unit)
{
    addLabel(widget, caption, QRect(43, y, 60, 19), Qt::AlignLeft | Qt::AlignVCenter);
    // The ratio has no unit, and its row passes an empty string to leave the label out.
    if (!unit.isEmpty())
        addLabel(widget, unit, QRect(196, y, 33, 19), Qt::AlignCenter);
}

// The name must match the slot, as on_slider_attack_valueChanged does for slider_attack.
QSlider *DspDynamicsForm::addRowSlider(const char *name, int y, int min, int max, int step)
{
    auto *s = new QSlider(Qt::Horizontal, widget);
    s->setObjectName(QLatin1String(name));
    s->setGeometry(105, y, 91, 19);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setStyleSheet(horizontalSliderStyle());
    s->setCursor(Qt::PointingHandCursor);
    return s;
}

QDoubleSpinBox *DspDynamicsForm::addRowBox(const char *name, int y, double min, double max, int decimals,
                                           double step)
{
    auto *box = new QDoubleSpinBox(widget);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(229, y, 54, 22);
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setSingleStep(step);
    // Holds valueChanged back until typing ends, so a half-entered number is not sent.
    box->setKeyboardTracking(false);
    box->setStyleSheet(spinStyle(false));
    box->setCursor(Qt::PointingHandCursor);
    applyEditorFont(box);
    return box;
}

QSlider *DspDynamicsForm::addMeter(const char *name, const QPoint &at, const QSize &size, int initial,
                                   const QString &style)
{
    auto *s = new QSlider(Qt::Vertical, widget);
    s->setObjectName(QLatin1String(name));
    s->setGeometry(QRect(at, size));
    // The range goes before the value: a new slider spans 0 to 99 and would clamp -60 to 0.
    s->setRange(-60, 0);
    s->setValue(initial);
    s->setEnabled(false);
    s->setStyleSheet(style);
    return s;
}

void DspDynamicsForm::initChart()
{
    m_chartView = new QChartView(chartview);
    m_chartView->setGeometry(-6, 10, 200, 176);
    m_chartView->setStyleSheet(QStringLiteral("border:0px solid rgb(255,255,255);"));
    m_chartView->setRenderHint(QPainter::Antialiasing);

    m_chart = new QChart;
    m_chart->setTheme(QChart::ChartThemeDark);
    m_chart->setBackgroundVisible(false);
    m_chart->setBackgroundRoundness(0);
    m_chart->setContentsMargins(0, 0, 0, 0);
    m_chart->setMargins(QMargins(0, 0, 0, 0));
    m_chart->setTitle(QString());
    m_chart->legend()->hide();
    // From here the view owns the chart.
    m_chartView->setChart(m_chart);

    m_series = new QLineSeries;
    QPen pen(QColor(39, 151, 255));
    pen.setWidth(int(2 * newAdjScale));
    m_series->setPen(pen);

    QFont labels(QStringLiteral("Arial"));
    labels.setBold(true);
    labels.setPixelSize(qMax(1, int(13 * newAdjScale)));
    // Qt Charts gives each label the axis length divided by the number of ticks, less a few fixed
    // pixels, and cuts a longer label ("-1..."). Five ticks, one per label: a category axis would
    // need a sixth, empty one for -100 and leaves too little room on small screens.
    const auto makeAxis = [&labels] {
        auto *axis = new QValueAxis;
        axis->setRange(-100, 0);
        // Five ticks over 100 dB put the labels at -100, -75, -50, -25 and 0.
        axis->setTickCount(5);
        axis->setMinorTickCount(0);
        axis->setLabelFormat(QStringLiteral("%d"));
        axis->setLabelsFont(labels);
        return axis;
    };
    m_axisX = makeAxis();
    m_axisY = makeAxis();
    // attachAxis works only when the axis and the series already belong to the same chart, hence
    // both are added first.
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    m_chart->addSeries(m_series);
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);

    auto *unit = new QLabel(QStringLiteral("dBFS"), chartview);
    unit->setGeometry(0, 0, 40, 14);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPointSize(8);
    unit->setFont(f);
    unit->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    // The label shares its parent with the chart view and has to lie above it to be seen.
    unit->raise();
}

// Redraws from the values stored in the block, not from the controls, so callers have to store a
// new threshold or ratio before they call it.
void DspDynamicsForm::drawCurve()
{
    const CBaseItem *item = block();
    if (!item || !m_series)
        return;
    const double t = double(item->paramFloat1());
    const double r = double(ratioOf(item));
    // Taken off the chart, the series can be emptied and refilled without the chart following each
    // point. removeSeries also returns ownership to this form, so the series has to be added again
    // afterwards.
    m_chart->removeSeries(m_series);
    m_series->clear();
    // For a compressor with threshold -40 and ratio 4, an input of -20 lies 20 dB above the
    // threshold and comes out 5 dB above it, at -35.
    const QVector<QPointF> points = m_kind == Kind::Expander ? expanderCurve(t, r) : compressorCurve(t, r);
    for (const QPointF &p : points)
        m_series->append(p);
    m_chart->addSeries(m_series);
    // Adding the series again brings a new legend marker, so hiding is repeated on each redraw.
    for (QLegendMarker *marker : m_chart->legend()->markers())
        marker->setVisible(false);
    // Removal also cut the links to the axes; without new ones the curve would not follow the
    // fixed -100 to 0 scales.
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);
}

QVector<QPointF> DspDynamicsForm::curve() const
{
    return m_series ? m_series->pointsVector() : QVector<QPointF>();
}

// The expander keeps its ratio in float 2 and the compressor in float 3. setRatio makes the same
// choice, and the two must change together.
float DspDynamicsForm::ratioOf(const CBaseItem *item) const
{
    return m_kind == Kind::Expander ? item->paramFloat2() : item->paramFloat3();
}

void DspDynamicsForm::setRatio(CBaseItem *item, float ratio) const
{
    if (m_kind == Kind::Expander)
        item->setParamFloat2(ratio);
    else
        item->setParamFloat3(ratio);
}

void DspDynamicsForm::updateUI()
{
    const CBaseItem *item = block();
    if (!item)
        return;
    {
        // Showing the stored bypass state must not count as a click.
        const QSignalBlocker b(pushButton);
        pushButton->setChecked(item->isBypass());
    }
    const float trigDb = item->paramFloat1();
    setQuietly(slider_threshold, levelPosition(trigDb));
    // A ratio the table lacks keeps its own label and curve; only the slider falls back.
    setQuietly(slider_ratio, ratioToIndex(double(ratioOf(item))));
    lab_ratio->setText(ratioLabel(double(ratioOf(item))));
    // Attack is int 4 and release int 5 in these blocks. The ducker uses the same numbers for
    // release and hold, so field numbers cannot be carried from one editor to another.
    setQuietly(slider_attack, item->paramInt4());
    setQuietly(slider_release, item->paramInt5());
    setQuietly(ds_threshold, double(trigDb));
    setQuietly(ds_attack, double(item->paramInt4()));
    setQuietly(ds_release, double(item->paramInt5()));
    drawCurve();
}

void DspDynamicsForm::on_pushButton_toggled(bool checked)
{
    qDebug() << "checked " << checked;
    toggleBypass(checked);
}

void DspDynamicsForm::on_slider_threshold_valueChanged(int val)
{
    qDebug() << "slider threshold " << val;
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    // The slider position becomes dB once, and that one value goes to both the box and the block.
    const double db = levelDb(val);
    setQuietly(ds_threshold, db);
    item->setParamFloat1(float(db));
    sendBlock(item);
    drawCurve();
}

void DspDynamicsForm::on_ds_threshold_valueChanged(double val)
{
    qDebug() << "doublespinbox threshold " << val;
    CBaseItem *item = block();
    // A value equal to the stored one ends here, before mayChange is asked: with -20.0 stored, a
    // reported -20.0 sends nothing.
    if (!item || std::abs(val - double(item->paramFloat1())) < 1e-6 || !mayChange())
        return;
    setQuietly(slider_threshold, levelPosition(val));
    item->setParamFloat1(float(val));
    sendBlock(item);
    drawCurve();
}

void DspDynamicsForm::on_slider_ratio_valueChanged(int val)
{
    qDebug() << "slider ratio " << val;
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    // Picking a position stores a ratio from the table, which also replaces a stored one that the
    // table lacks.
    const double ratio = indexToRatio(val);
    lab_ratio->setText(ratioLabel(ratio));
    setRatio(item, float(ratio));
    sendBlock(item);
    drawCurve();
}

// Attack and release do not enter the curve, so their slots leave out the redraw.
void DspDynamicsForm::on_slider_attack_valueChanged(int val)
{
    qDebug() << "slider attack " << val;
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    setQuietly(ds_attack, double(val));
    item->setParamInt4(val);
    sendBlock(item);
}

void DspDynamicsForm::on_ds_attack_valueChanged(double val)
{
    qDebug() << "doublespinbox attack " << val;
    CBaseItem *item = block();
    if (!item || std::abs(val - double(item->paramInt4())) < 1e-6 || !mayChange())
        return;
    // The box shows no decimals, so the conversion only changes the type: 25.0 becomes 25 for
    // slider and block alike.
    setQuietly(slider_attack, truncated(val));
    item->setParamInt4(truncated(val));
    sendBlock(item);
}

void DspDynamicsForm::on_slider_release_valueChanged(int val)
{
    qDebug() << "slider release " << val;
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    setQuietly(ds_release, double(val));
    item->setParamInt5(val);
    sendBlock(item);
}

void DspDynamicsForm::on_ds_release_valueChanged(double val)
{
    qDebug() << "doublespinbox release " << val;
    CBaseItem *item = block();
    if (!item || std::abs(val - double(item->paramInt5())) < 1e-6 || !mayChange())
        return;
    setQuietly(slider_release, truncated(val));
    item->setParamInt5(truncated(val));
    sendBlock(item);
}

void DspDynamicsForm::slot_getVolumeTimeout()
{
    pollStatus();
}

void DspDynamicsForm::handleMessage(QString msg)
{
    // Text that is not a JSON object yields an empty object; its "ops" is then empty and the
    // message goes on to handleBaseReply.
    const QJsonObject reply = QJsonDocument::fromJson(msg.toUtf8()).object();
    if (reply.value(QLatin1String("ops")).toString() == QLatin1String("getBorderProcStatus")) {
        // The flag ties a status reply to its block, so that another block's reading does not move
        // this meter. An empty flag of our own is ruled out first, because a reply without the
        // field also reads as empty and would match.
        if (!blockFlag.isEmpty() && reply.value(QLatin1String("blockFlag")).toString() == blockFlag) {
            slider_reduce->setValue(reductionMeterValue(reply));
            // The label repeats the slider's value after clamping, so a reading below -60 shows as
            // -60 in both.
            lab_reduce->setText(QString::number(slider_reduce->value()));
        }
        // Status replies end here even when they are for another block; the base class does not
        // get them from this form.
        return;
    }
    handleBaseReply(msg);
}
