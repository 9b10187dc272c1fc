/*
 * Turns band and crossover settings into second-order filter sections and evaluates them on fixed
 * frequency grids to get curve data. magnitudeSections and phaseSections pick the active parts of
 * a CurveInput and design them; magnitudeCurve and phaseCurve then combine the sections point by
 * point, adding dB or radians. A setting that gives no finite section is left out instead of
 * spoiling the curve. The grids are built on first use and shared afterwards, so an output index
 * always matches the same index of its grid.
 */
#include "dsp/response/eqresponse.h"

#include "dsp/response/transferresponse.h"

#include <cmath>

namespace EqResponse {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Catches the infinities and NaN that a division by zero or an overflow leaves in a coefficient.
bool finite(const Section &s)
{
    return std::isfinite(s.a0) && std::isfinite(s.a1) && std::isfinite(s.a2) && std::isfinite(s.b0) &&
           std::isfinite(s.b1) && std::isfinite(s.b2);
}

// 0 Hz and half the design rate make sin(w0) zero and the formulas divide by it.
bool designable(double freq)
{
    return std::isfinite(freq) && freq > 0.0 && freq < kDesignRate / 2.0;
}

// Angle per sample in radians: 1000 Hz gives 2 * pi * 1000 / 48000, about 0.131.
double omega0(double freq)
{
    return 2.0 * kPi * freq / kDesignRate;
}

// The row is half the order and the column the stage, so order 4 reads row 2: 0.707 twice. Outside
// the table the result is 0, which makes alpha infinite in design and the section NaN, so it is
// dropped there.
double linkwitzRileyQ(int halfOrder, int stage)
{
    static const double rows[4][4] = {
        {0.5, 0, 0, 0}, {0.707, 0.707, 0, 0}, {0.5, 1.0, 1.0, 0}, {0.54, 1.31, 0.54, 1.31}};
    if (halfOrder < 1 || halfOrder > 4 || stage < 0 || stage >= halfOrder)
        return 0.0;
    return rows[halfOrder - 1][stage];
}

// For Butterworth of order 4 the stages give 1 / (2 sin(pi/8)) = 1.307 and 1 / (2 sin(3 pi/8)) =
// 0.541. A slope type that is neither Butterworth nor Linkwitz-Riley uses the Bessel table.
double stageQ(int slopeType, int order, int stage)
{
    if (slopeType == Butterworth)
        return 1.0 / (2.0 * std::sin(kPi / order * (stage + 0.5)));
    if (slopeType == LinkwitzRiley)
        return linkwitzRileyQ(order / 2, stage);
    return besselQ(order, stage);
}

// Splits the order into order / 2 second-order sections plus a first-order one when it is odd:
// order 5 gives 2 + 1. Order 8 needs 4 sections, well within kMaxSections.
void design(CrossoverDesign &d, bool highPass)
{
    // Reset first, so a refused design has no sections left from an earlier call.
    d.sectionCount = 0;
    if (d.order < 1 || !designable(d.freq))
        return;
    const int order = d.order > kMaxOrder ? kMaxOrder : d.order;
    const double w0 = omega0(d.freq);
    const double c = std::cos(w0);
    const double s = std::sin(w0);
    for (int i = 0; i < order / 2; ++i) {
        const double q = stageQ(d.slopeType, order, i);
        const double alpha = s * 0.5 / q;
        Section sec;
        sec.a0 = 1.0;
        // The coefficients are divided by 1 + alpha, which makes a0 exactly 1.
        sec.a1 = -2.0 * c / (1.0 + alpha);
        sec.a2 = (1.0 - alpha) / (1.0 + alpha);
        // The low-pass numerator sums to the same value as the denominator, so the gain at 0 Hz is
        // 1; the high-pass numerator sums to 0 there.
        if (highPass) {
            sec.b0 = (1.0 + c) / 2.0 / (1.0 + alpha);
            sec.b1 = -(1.0 + c) / (1.0 + alpha);
        } else {
            sec.b0 = (1.0 - c) / 2.0 / (1.0 + alpha);
            sec.b1 = (1.0 - c) / (1.0 + alpha);
        }
        sec.b2 = sec.b0;
        if (finite(sec))
            d.sections[d.sectionCount++] = sec;
    }
    if (order % 2 == 1) {
        // The first-order section has no Q. Its low-pass has gain 1 at 0 Hz, its high-pass gain 1
        // at half the design rate.
        const double den = s + c + 1.0;
        Section sec;
        sec.a0 = 1.0;
        sec.a1 = (s - c - 1.0) / den;
        sec.a2 = 0.0;
        if (highPass) {
            sec.b0 = (1.0 + c) / den;
            sec.b1 = -sec.b0;
        } else {
            sec.b0 = s / den;
            sec.b1 = sec.b0;
        }
        sec.b2 = 0.0;
        if (finite(sec))
            d.sections[d.sectionCount++] = sec;
    }
}

// e^-jw and e^-2jw of one grid point, shared by every section there.
struct Point
{
    std::complex<double> z1;
    std::complex<double> z2;
};

// Computed once per frequency, so adding sections costs no further sine or cosine calls.
Point pointAt(double f)
{
    const double w = TransferResponse::omegaAt(f, kDesignRate);
    const std::complex<double> z1(std::cos(w), -std::sin(w));
    return {z1, z1 * z1};
}

// A zero denominator is not caught here; a0 need not be 1, as the whole quotient is evaluated.
std::complex<double> valueAt(const Point &p, const Section &s)
{
    const std::complex<double> num = s.b0 + s.b1 * p.z1 + s.b2 * p.z2;
    const std::complex<double> den = s.a0 + s.a1 * p.z1 + s.a2 * p.z2;
    return num / den;
}

// An absent or bypassed filter adds nothing, and neither does one whose design is refused.
void appendCrossover(std::vector<Section> &out, const CrossoverInput &in, bool highPass)
{
    if (!in.present || in.bypass)
        return;
    CrossoverDesign d;
    d.freq = in.freq0;
    d.slopeType = in.slopeType;
    d.order = in.order;
    if (highPass)
        designHighPass(d);
    else
        designLowPass(d);
    out.insert(out.end(), d.sections, d.sections + d.sectionCount);
}

} // namespace

// Rows start at order 2, so order 5 reads rows[3] and has stages 0 and 1. The zeros only fill the
// rows: the stage test keeps them from being read.
double besselQ(int order, int stage)
{
    static const double rows[7][4] = {
        {0.57735026919, 0, 0, 0},
        {0.691046625825, 0, 0, 0},
        {0.805538281842, 0.521934581669, 0, 0},
        {0.916477373948, 0.563535620851, 0, 0},
        {1.02331395383, 0.611194546878, 0.510317824749, 0},
        {1.12625754198, 0.660821389297, 0.5323556979, 0},
        {1.22566942541, 0.710852074442, 0.559609164796, 0.505991069397},
    };
    if (order < 2 || order > 8 || stage < 0 || stage >= order / 2)
        return 0.0;
    return rows[order - 2][stage];
}

void designHighPass(CrossoverDesign &d)
{
    design(d, true);
}

void designLowPass(CrossoverDesign &d)
{
    design(d, false);
}

// Writes *out only on success. A gain of 0 dB makes A equal 1 and the numerator equal to the
// denominator, a flat section.
bool bandSection(int type, double freq0, double qBwS, double dbGain, Section *out)
{
    if ((type != Peaking && type != LowShelf && type != HighShelf) || !designable(freq0))
        return false;
    // A is the square root of the linear gain, hence 40 and not 20: 6 dB gives A = 1.413, and the
    // gain reached is A * A = 1.995.
    const double A = std::pow(10.0, dbGain / 40.0);
    const double w0 = omega0(freq0);
    const double c = std::cos(w0);
    const double s = std::sin(w0);
    Section sec;
    if (type == Peaking) {
        // Converts a width in octaves; the factor w0 / s makes up for the frequency warping of the
        // bilinear transform. designable has already ruled out s being zero.
        const double alpha = s * std::sinh(std::log(2.0) / 2.0 * qBwS * w0 / s);
        sec.a0 = 1.0 + alpha / A;
        sec.a1 = -2.0 * c;
        sec.a2 = 1.0 - alpha / A;
        sec.b0 = 1.0 + alpha * A;
        sec.b1 = -2.0 * c;
        sec.b2 = 1.0 - alpha * A;
    } else {
        // The shelves use a fixed slope (Q of 0.707), so qBwS has no effect on them.
        const double alpha = s / 2.0 * std::sqrt(2.0);
        const double r = 2.0 * std::sqrt(A) * alpha;
        // The low shelf has gain A * A at 0 Hz and 1 at half the design rate; the high shelf swaps
        // the two ends.
        if (type == LowShelf) {
            sec.a0 = (A + 1) + (A - 1) * c + r;
            sec.a1 = -2.0 * ((A - 1) + (A + 1) * c);
            sec.a2 = (A + 1) + (A - 1) * c - r;
            sec.b0 = A * ((A + 1) - (A - 1) * c + r);
            sec.b1 = 2.0 * A * ((A - 1) - (A + 1) * c);
            sec.b2 = A * ((A + 1) - (A - 1) * c - r);
        } else {
            sec.a0 = (A + 1) - (A - 1) * c + r;
            sec.a1 = 2.0 * ((A - 1) - (A + 1) * c);
            sec.a2 = (A + 1) - (A - 1) * c - r;
            sec.b0 = A * ((A + 1) + (A - 1) * c + r);
            sec.b1 = -2.0 * A * ((A - 1) + (A + 1) * c);
            sec.b2 = A * ((A + 1) + (A - 1) * c - r);
        }
    }
    if (!finite(sec) || sec.a0 == 0.0)
        return false;
    *out = sec;
    return true;
}

// The numerator is the denominator in reverse order, which keeps the magnitude at 1 and changes
// the phase alone. A q of 0 makes alpha infinite and b0 NaN, so the band is refused.
bool allPassSection(float freq0, float q, Section *out)
{
    if (!designable(double(freq0)))
        return false;
    const float w0 = 2.0f * float(kPi) * freq0 / float(kDesignRate);
    const float alpha = std::sin(w0) * 0.5f / q;
    const float b0 = (1.0f - alpha) / (1.0f + alpha);
    const float b1 = -2.0f * std::cos(w0) / (1.0f + alpha);
    Section sec;
    sec.b0 = double(b0);
    sec.b1 = double(b1);
    sec.b2 = 1.0;
    sec.a0 = 1.0;
    sec.a1 = sec.b1;
    sec.a2 = sec.b0;
    if (!finite(sec))
        return false;
    *out = sec;
    return true;
}

ResponsePoint sectionResponse(double f, const Section &s)
{
    // Section stores the denominator first, but evaluate is given the numerator first.
    const double b[3] = {s.b0, s.b1, s.b2};
    const double a[3] = {s.a0, s.a1, s.a2};
    const std::complex<double> h = TransferResponse::evaluate(b, 3, a, 3, f, kDesignRate);
    return {TransferResponse::magnitudeDb(h), std::atan2(h.imag(), h.real())};
}

std::complex<double> designResponse(double f, const CrossoverDesign &design)
{
    const Point p = pointAt(f);
    // Starts at 1, so a design without sections gives 0 dB and no phase shift.
    std::complex<double> h(1.0, 0.0);
    for (int i = 0; i < design.sectionCount && i < kMaxSections; ++i)
        h *= valueAt(p, design.sections[i]);
    return h;
}

const std::vector<double> &magnitudeGrid()
{
    static const std::vector<double> grid = [] {
        std::vector<double> g;
        g.reserve(kMagnitudePoints);
        // Steps of 1, 10, 100 and 500 Hz give 100 + 90 + 90 + 20 = 300 points, from 20 to 19520
        // Hz. A change to the steps has to be matched in kMagnitudePoints.
        for (int f = 20; f - 20 < 19980;) {
            g.push_back(f);
            const int d = f - 20;
            f += d < 100 ? 1 : d < 1000 ? 10 : d < 10000 ? 100 : 500;
        }
        return g;
    }();
    return grid;
}

const std::vector<double> &phaseGrid()
{
    static const std::vector<double> grid = [] {
        std::vector<double> g;
        g.reserve(kPhasePoints);
        // Counts in tenths of a hertz, so the steps stay whole numbers and no rounding error
        // builds up. The points are 1000 + 500 + 600 + 500 + 1898 = 4498, from 20.0 to 19990.0 Hz.
        for (int t = 200; t - 200 < 199800;) {
            g.push_back(t / 10.0);
            const int d = t - 200;
            t += d < 1000 ? 1 : d < 2000 ? 2 : d < 5000 ? 5 : d < 10000 ? 10 : 100;
        }
        return g;
    }();
    return grid;
}

std::vector<Section> magnitudeSections(const CurveInput &input)
{
    std::vector<Section> out;
    // The EQ bypass drops the bands but not the crossover filters. All-pass bands fall out here
    // because bandSection refuses their type.
    if (!input.eqBypass) {
        for (const BandInput &b : input.bands) {
            Section s;
            if (!b.bypass && bandSection(b.type, b.freq0, b.qBwS, b.dbGain, &s))
                out.push_back(s);
        }
    }
    appendCrossover(out, input.highPass, true);
    appendCrossover(out, input.lowPass, false);
    return out;
}

// Crossover filters are not part of the phase curve, so with the EQ bypassed it is empty of
// sections.
std::vector<Section> phaseSections(const CurveInput &input)
{
    std::vector<Section> out;
    if (input.eqBypass)
        return out;
    for (const BandInput &b : input.bands) {
        Section s;
        if (!b.bypass && b.type == AllPass && allPassSection(float(b.freq0), float(b.qBwS), &s))
            out.push_back(s);
    }
    return out;
}

std::vector<double> magnitudeCurve(const CurveInput &input)
{
    const std::vector<Section> sections = magnitudeSections(input);
    const std::vector<double> &grid = magnitudeGrid();
    std::vector<double> out(grid.size(), 0.0);
    for (size_t i = 0; i < grid.size(); ++i) {
        const Point p = pointAt(grid[i]);
        double sum = 0.0;
        for (const Section &s : sections) {
            // Adding dB equals multiplying the magnitudes of sections in series.
            const double db = 20.0 * std::log10(std::abs(valueAt(p, s)));
            // A zero of a section on the grid would pull the whole curve to -inf.
            if (std::isfinite(db))
                sum += db;
        }
        out[i] = sum;
    }
    return out;
}

std::vector<double> phaseCurve(const CurveInput &input)
{
    const std::vector<Section> sections = phaseSections(input);
    const std::vector<double> &grid = phaseGrid();
    std::vector<double> out(grid.size(), 0.0);
    if (sections.empty())
        return out;
    for (size_t i = 0; i < grid.size(); ++i) {
        const Point p = pointAt(grid[i]);
        double phase = 0.0;
        for (const Section &s : sections) {
            const std::complex<double> h = valueAt(p, s);
            phase += std::atan2(h.imag(), h.real());
            // One correction is enough: the running phase and the new angle both lie within pi of
            // zero, so their sum is within 2 pi. For example -2.5 - 1.5 = -4.0 becomes 2.283.
            if (phase < -kPi)
                phase += 2.0 * kPi;
            else if (phase > kPi)
                phase -= 2.0 * kPi;
        }
        out[i] = phase;
    }
    return out;
}

} // namespace EqResponse
