/*
 * Converts EQ and cut-off parameters to graph positions and label texts, and dragged pixels back
 * to parameters. Positions are worked out in unscaled graph units first and then multiplied by the
 * scale; dragging divides by the scale first and applies the inverse formulas. Handles and curve
 * input pass through the same shown... limits, so a handle and its curve agree even when the block
 * holds a value outside them.
 */
#include "dsp/editors/core/eqeditorrules.h"

#include "dsp/model/ceqblockitem.h"
#include "dsp/model/ceqitem.h"
#include "dsp/model/chlpfitem.h"
#include "truncint.h"

#include <cmath>

namespace EqEditorRules {

namespace {

// The order matters: slopeEntryIndex computes positions instead of searching. After the single
// first-order entry come groups of three for orders 2, 4, 6 and 8, each with types 0, 1, 2.
const SlopeEntry kSlopes[kSlopeEntryCount] = {
    {"Butwrth 6", 0, 1},  {"Butwrth 12", 0, 2}, {"Bessel 12", 1, 2},  {"Lnk-Ril 12", 2, 2},
    {"Butwrth 24", 0, 4}, {"Bessel 24", 1, 4},  {"Lnk-Ril 24", 2, 4}, {"Butwrth 36", 0, 6},
    {"Bessel 36", 1, 6},  {"Lnk-Ril 36", 2, 6}, {"Butwrth 48", 0, 8}, {"Bessel 48", 1, 8},
    {"Lnk-Ril 48", 2, 8},
};

const double kLogMin = std::log10(19.7);
const double kLogSpan = std::log10(20200.0) - std::log10(19.7);

int trunc(double v)
{
    return truncToInt(v);
}

double oneDecimal(double v)
{
    // Going through text gives the double nearest to the one-decimal number, so 998.678 becomes
    // exactly what "998.7" parses to.
    return QString::number(v, 'f', 1).toDouble();
}

QString num(float v)
{
    return QString::number(double(v), 'g', 6);
}

// What the fields can show; the graph draws a band or cut-off as its fields show it, while the
// block keeps the device's value.
double shownFreq(double freq)
{
    return qBound(19.7, freq, 20200.0);
}

double shownGain(double gainDb)
{
    return qBound(-24.0, gainDb, 12.0);
}

double shownWidth(double qBwS)
{
    return qBound(0.017, qBwS, 4.75);
}

} // namespace

SlopeEntry slopeEntry(int index)
{
    return (index >= 0 && index < kSlopeEntryCount) ? kSlopes[index] : kSlopes[0];
}

int slopeEntryIndex(int type, int order)
{
    if (order == 1)
        return 0;
    // Any type other than 0 and 1 counts as 2. Type 1 with order 6 gives 7 + 1 = 8, the "Bessel
    // 36" entry.
    const int offset = type == 0 ? 0 : type == 1 ? 1 : 2;
    switch (order) {
    case 2:
        return 1 + offset;
    case 4:
        return 4 + offset;
    case 6:
        return 7 + offset;
    default:
        return 10 + offset;
    }
}

int graphX(double freq)
{
    // A frequency of 0 or less has no logarithm: such a handle stands at the left edge.
    if (!(freq > 0.0))
        return 20;
    // 996 is the width from x 20 to x 1016. 1000 Hz lies at 0.5665 of the logarithmic span, giving
    // 584.19, cut to 584.
    return trunc((std::log10(freq) - kLogMin) / kLogSpan * 996.0 + 20.0);
}

int graphY(double gainDb)
{
    // The factor is 238 / 36, the curve area's height over its 36 dB. 0 dB gives 141.33, cut to
    // 141, which is kZeroDbY.
    return trunc((12.0 - gainDb) * 6.611111111111111 + 62.0);
}

QPoint bandHandlePos(double freq, double gainDb, double k)
{
    return QPoint(trunc(graphX(shownFreq(freq)) * k), trunc(graphY(shownGain(gainDb)) * k));
}

QPoint cutoffHandlePos(double freq, double k)
{
    return QPoint(trunc(graphX(shownFreq(freq)) * k), trunc(kZeroDbY * k));
}

double dragFreq(int x, double scale)
{
    // Cutting to a whole graph unit makes the result step with x: unit 584 reads as 998.7 Hz.
    const int gx = trunc(x / scale);
    return oneDecimal(std::pow(10.0, (gx - 20) / 996.0 * kLogSpan + kLogMin));
}

double dragGain(int y, double scale)
{
    const int gy = trunc(y / scale);
    // Inverse of graphY: unit 181 gives 12 - 119 / 238 * 36 = -6 dB.
    return oneDecimal(12.0 - (gy - 62) / 238.0 * 36.0);
}

bool handleMove(QPoint current, QPoint delta, int minX, int maxX, int bandIndex, double s, QPoint *to)
{
    int nx = current.x() + delta.x();
    int ny = current.y() + delta.y();
    // A refused move leaves *to unwritten, so the caller must check the result first.
    if (nx < minX || nx > maxX)
        return false;
    nx = qBound(trunc(s * 20), nx, trunc(s * 1016));
    ny = qBound(trunc(s * 62), ny, trunc(s * 300));
    if (bandIndex < 1 || bandIndex > 99)
        ny = current.y();
    *to = QPoint(nx, ny);
    return true;
}

QString handleText(int bandIndex)
{
    if (bandIndex < 1)
        return QStringLiteral("H");
    if (bandIndex >= 100)
        return QStringLiteral("L");
    return QString::number(bandIndex);
}

QRect valueLabelRect(int x, int y, double s)
{
    int X = trunc(40 * s + x);
    // Past the middle the label moves to x - 65 * s, its own width, so it ends at the handle: at
    // scale 1, x 500 gives 435 to 500.
    if (x > 480 * s)
        X = trunc(X - 105 * s);
    const int Y = trunc(y - 13 * s);
    return QRect(X, Y, trunc(65 * s), trunc(52 * s));
}

QString bandValueText(float freq0, float dbGain, float qBwS)
{
    return num(freq0) + QStringLiteral("Hz\n") + num(dbGain) + QStringLiteral("dB\nwid:") + num(qBwS);
}

QString cutoffValueText(float freq0)
{
    return num(freq0) + QStringLiteral("Hz");
}

bool replyIsOurs(const QString &flag, const QString &eqFlag, const QString &hpfFlag, const QString &lpfFlag,
                 int bandCount)
{
    // Without this test two absent blocks marked "--" would match each other.
    const auto present = [](const QString &f) { return !f.isEmpty() && f != QLatin1String("--"); };
    if (flag.isEmpty())
        return false;
    if ((present(hpfFlag) && flag == hpfFlag) || (present(lpfFlag) && flag == lpfFlag))
        return true;
    if (!present(eqFlag))
        return false;
    if (flag == eqFlag)
        return true;
    const QString prefix = eqFlag + QLatin1Char(':');
    if (!flag.startsWith(prefix))
        return false;
    const QString band = flag.mid(prefix.size());
    bool ok = false;
    // toInt alone would also accept a sign, hence the digit test below: with 5 bands ":4" matches,
    // while ":5" and ":+4" do not.
    const int index = band.toInt(&ok);
    // Plain decimal digits only, and a band this block has.
    return ok && !band.isEmpty() && band.at(0).isDigit() && index >= 0 && index < bandCount;
}

EqResponse::CurveInput curveInput(const CEqBlockItem *eq, const CHlpfItem *hpf, const CHlpfItem *lpf)
{
    EqResponse::CurveInput in;
    if (eq) {
        in.eqBypass = eq->isBypass();
        for (const CEqItem *band : eq->getEqItems()) {
            EqResponse::BandInput b;
            b.type = band->paramInt1();
            b.dbGain = shownGain(double(band->paramFloat2()));
            b.freq0 = shownFreq(double(band->paramFloat3()));
            b.qBwS = shownWidth(double(band->paramFloat4()));
            b.bypass = band->isBypass();
            in.bands.push_back(b);
        }
    }
    // A null item returns before present is set. The cut-off frequency is float parameter 4 here,
    // whereas a band keeps its frequency in 3 and its width in 4.
    const auto crossover = [](const CHlpfItem *item) {
        EqResponse::CrossoverInput c;
        if (!item)
            return c;
        c.present = true;
        c.bypass = item->isBypass();
        c.freq0 = shownFreq(double(item->paramFloat4()));
        c.slopeType = item->paramInt3();
        c.order = item->paramInt2();
        return c;
    };
    in.highPass = crossover(hpf);
    in.lowPass = crossover(lpf);
    return in;
}

} // namespace EqEditorRules
