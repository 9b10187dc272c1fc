/*
 * Builds the coefficients that the response plot draws for a FIR block. paramsFromBlock gathers a
 * block's settings, and designFir turns them into maxTaps values: custom coefficients are copied,
 * other types sample an ideal response around the centre tap and taper it with a window. The ideal
 * response works in cut-offs divided by the sample rate, so only designFir deals in Hz. Nothing is
 * kept between calls except the constant tap table.
 */
#include "dsp/response/firdesign.h"

#include "dsp/model/cfiritem.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace FirDesign {

namespace {

// Ideal response at t taps from the centre (t may be a half integer for even lengths).
double ideal(int type, double f0, double f1, double t)
{
    // The general formulas would divide 0 by 0 here, so the limit is returned. The exact
    // comparison holds because t is always a whole or half number: 5 taps have centre 2 and hit 0
    // at n = 2, while 4 taps have centre 1.5 and never do.
    if (t == 0.0) {
        switch (type) {
        case CFirItem::LowPass:
            return 2.0 * f0;
        case CFirItem::HighPass:
            return 1.0 - 2.0 * f0;
        default:
            return 2.0 * (f1 - f0);
        }
    }
    const double pt = M_PI * t;
    switch (type) {
    case CFirItem::LowPass:
        return std::sin(2.0 * M_PI * t * f0) / pt;
    case CFirItem::HighPass:
        // sin(pi t) is 0 at whole taps: the centre's unit impulse minus the low-pass.
        return (std::sin(pt) - std::sin(2.0 * M_PI * t * f0)) / pt;
    // A band-pass is the low-pass at f1 minus the low-pass at f0.
    default:
        return (std::sin(2.0 * M_PI * t * f1) - std::sin(2.0 * M_PI * t * f0)) / pt;
    }
}

double windowAt(int winType, int n, int M)
{
    if (M <= 1)
        return 1.0; // a single tap has nothing to taper
    // Dividing by M - 1 puts x at 0 on the first tap and 2 pi on the last, so the window is
    // symmetric: Hanning over 5 taps gives 0, 0.5, 1, 0.5, 0.
    const double N = M - 1;
    const double x = 2.0 * M_PI * n / N;
    switch (winType) {
    case 1:
        return 0.5 - 0.5 * std::cos(x);
    case 2:
        return 0.54 - 0.46 * std::cos(x);
    case 3:
        return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
    default:
        return 1.0;
    }
}

} // namespace

const QVector<int> &firTapTable()
{
    static const QVector<int> table{127, 159,  191,  223,  255,  319,  383,  447,  511,  639, 767,
                                    895, 1023, 1279, 1535, 1791, 2047, 2559, 3071, 3583, 4095};
    return table;
}

QVector<double> designFir(FirDesignParams p, int sampleRate)
{
    if (p.maxTaps <= 0)
        return {};
    QVector<double> h(p.maxTaps, 0.0);
    if (p.firType == CFirItem::Custom) {
        // A shorter custom set is padded with zeros: 3 coefficients with maxTaps 8 give those 3
        // and five zeros.
        const int n = std::min(p.coefficients.size(), p.maxTaps);
        std::copy(p.coefficients.cbegin(), p.coefficients.cbegin() + n, h.begin());
        return h;
    }
    // An unknown type or rate gives maxTaps zeros, not an empty vector. The range test relies on
    // LowPass, HighPass and BandPass being consecutive.
    if (p.firType < CFirItem::LowPass || p.firType > CFirItem::BandPass || sampleRate <= 0)
        return h;
    // Limited before the centre is computed, so a shortened design is still symmetric about its
    // own middle.
    const int M = std::min(p.taps, p.maxTaps);
    if (M <= 0)
        return h;
    // 12000 Hz at 48000 Hz gives 0.25, which makes the centre tap of a low-pass 0.5.
    const double f0 = p.freq0 / sampleRate;
    const double f1 = p.freq1 / sampleRate;
    const double centre = (M - 1) / 2.0;
    for (int n = 0; n < M; ++n)
        h[n] = ideal(p.firType, f0, f1, n - centre);
    if (p.winType == 4) {
        // Below 21 dB this leaves h as it is, so the result equals the rectangular window.
        kaiserWindow(h, M, p.attDb);
    } else {
        for (int n = 0; n < M; ++n)
            h[n] *= windowAt(p.winType, n, M);
    }
    return h;
}

double kaiserBeta(int A)
{
    // Also keeps the base of the power below from going negative, which would give NaN.
    if (A < 21)
        return 0.0;
    if (A < 50)
        return 0.5842 * std::pow(A - 21.0, 0.4) + 0.07886 * (A - 21.0);
    // For 60 dB: 0.1102 * 51.3, about 5.65.
    return 0.1102 * (A - 8.7);
}

bool kaiserWindow(QVector<double> &h, int M, int A)
{
    if (A < 21)
        return false;
    M = std::min(M, int(h.size()));
    const double beta = kaiserBeta(A);
    const double norm = besselI0(beta);
    for (int n = 0; n < M; ++n) {
        // r runs from -1 on the first tap to 1 on the last. The middle (r = 0) has weight 1 and
        // the ends 1 / norm; a single tap counts as the middle. The max below stops rounding from
        // handing sqrt a negative number.
        const double r = M > 1 ? 2.0 * n / (M - 1) - 1.0 : 0.0;
        h[n] *= besselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
    }
    return true;
}

double besselI0(double x)
{
    double sum = 0.0;
    double term = 1.0; // (x/2)^k / k!
    for (int k = 0; k < 16; ++k) {
        if (k > 0)
            term *= (x / 2.0) / k;
        // The series sums the squares of (x/2)^k / k!, so one running term suffices. For x = 2 it
        // starts 1 + 1 + 0.25 + 0.028, and for x = 0 the result is 1.
        sum += term * term;
    }
    return sum;
}

QVector<double> coefficientValues(const QJsonArray &arr)
{
    QVector<double> out;
    out.reserve(arr.size());
    for (const QJsonValue &v : arr) {
        if (v.isDouble()) {
            out.append(v.toDouble());
        } else if (v.isString()) {
            bool ok = false;
            const double d = v.toString().trimmed().toDouble(&ok);
            out.append(ok && std::isfinite(d) ? d : 0.0);
        } else {
            out.append(0.0);
        }
    }
    return out;
}

FirDesignParams paramsFromBlock(const CFirItem &item)
{
    FirDesignParams p;
    p.firType = item.paramInt1();
    // Drawn with the window and attenuation the editor shows: the nearest it offers.
    p.winType = qBound(0, item.paramInt2(), CFirItem::kLastWindow);
    p.attDb = qBound(CFirItem::kMinAttDb, item.paramInt3(), CFirItem::kMaxAttDb);
    p.taps = item.paramInt4();
    p.maxTaps = item.paramInt5();
    switch (p.firType) {
    case CFirItem::LowPass:
        p.freq0 = double(item.getFreq1());
        break;
    case CFirItem::HighPass:
        p.freq0 = double(item.getFreq0());
        break;
    case CFirItem::BandPass:
        p.freq0 = double(item.getFreq0());
        p.freq1 = double(item.getFreq1());
        break;
    case CFirItem::Custom: {
        // Text that is not a JSON array yields an empty array here, hence no coefficients and an
        // all-zero design.
        const QJsonDocument doc = QJsonDocument::fromJson(item.getCoefString().toUtf8());
        p.coefficients = coefficientValues(doc.array());
        p.taps = p.coefficients.size();
        break;
    }
    default:
        break;
    }
    return p;
}

} // namespace FirDesign
