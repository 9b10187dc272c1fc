#pragma once

#include <complex>
#include <vector>

// Display curves of the EQ and crossover editor. Every section is designed for 48000 Hz whatever
// the device runs at: the curves only show the shape, no coefficient ever reaches the device.
namespace EqResponse {

constexpr double kDesignRate = 48000.0;
constexpr int kMaxOrder = 8;
constexpr int kMaxSections = 8;
constexpr int kMagnitudePoints = 300;
constexpr int kPhasePoints = 4498;

// Band types of an EQ band.
enum BandType { Peaking = 0, LowShelf = 1, HighShelf = 2, AllPass = 7 };
// Slope types of a high/low-pass; any other value is drawn as Bessel.
enum SlopeType { Butterworth = 0, Bessel = 1, LinkwitzRiley = 2 };

// a0, a1, a2, b0, b1, b2 (denominator first) of H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2).
struct Section
{
    double a0 = 1.0, a1 = 0.0, a2 = 0.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
};

struct ResponsePoint
{
    double magnitudeDb = 0.0;
    double phase = 0.0; // radians
};

struct CrossoverDesign
{
    double freq = 1000.0;
    int slopeType = Butterworth;
    int order = 1;
    int sectionCount = 0;
    Section sections[kMaxSections];
};

// Bessel stage Q for orders 2..8 and their stages; 0 outside the table.
double besselQ(int order, int stage);
// Orders above 8 are designed as 8; orders below 1, and cut-offs at 0 Hz or at half the design
// rate and beyond, give no section.
void designHighPass(CrossoverDesign &design);
void designLowPass(CrossoverDesign &design);

// Peaking, low shelf or high shelf band (width in octaves for the peaking band, unused by the
// shelves); false for other types and for a band that has no finite section (0 Hz, half rate).
bool bandSection(int type, double freq0, double qBwS, double dbGain, Section *out);
// All-pass band of the phase curve, computed in single precision; false when it is not finite.
bool allPassSection(float freq0, float q, Section *out);

// One section at f, evaluated at f truncated to 0.1 Hz.
ResponsePoint sectionResponse(double f, const Section &section);
// The product of a design's sections at f, as a complex value.
std::complex<double> designResponse(double f, const CrossoverDesign &design);

// The two fixed frequency grids (Hz).
const std::vector<double> &magnitudeGrid();
const std::vector<double> &phaseGrid();

struct BandInput
{
    int type = Peaking;
    double freq0 = 1000.0;
    double qBwS = 1.0;
    double dbGain = 0.0;
    bool bypass = false;
};

struct CrossoverInput
{
    bool present = false;
    bool bypass = false;
    double freq0 = 1000.0;
    int slopeType = Butterworth;
    int order = 1;
};

struct CurveInput
{
    std::vector<BandInput> bands;
    bool eqBypass = false;
    CrossoverInput highPass;
    CrossoverInput lowPass;
};

// Sections of the magnitude curve: active peaking and shelving bands, then the high-pass, then
// the low-pass sections.
std::vector<Section> magnitudeSections(const CurveInput &input);
// Sections of the phase curve: the active all-pass bands.
std::vector<Section> phaseSections(const CurveInput &input);

// Sum of the sections' dB over the magnitude grid (0 dB without sections).
std::vector<double> magnitudeCurve(const CurveInput &input);
// Phase in radians over the phase grid, accumulated and wrapped into [-pi, pi] after every section.
std::vector<double> phaseCurve(const CurveInput &input);

} // namespace EqResponse
