#pragma once

#include <QJsonArray>
#include <QVector>

class CFirItem;

// Windowed-sinc design of a FIR block's filter for its response plot. The device designs the
// filter it runs itself; these coefficients only feed the curve.
struct FirDesignParams
{
    int firType = 0; // 0 low-pass, 1 high-pass, 2 band-pass, 3 custom
    int winType = 0; // 0 Rectangle, 1 Hanning, 2 Hamming, 3 Blackman, 4 Kaiser
    int attDb = 21;
    double freq0 = 0.0; // cut-off of a low-pass or high-pass, low edge of a band-pass
    double freq1 = 0.0; // high edge of a band-pass
    int taps = 0;
    int maxTaps = 0;
    QVector<double> coefficients;
};

namespace FirDesign {

// The tap counts the editor offers; the list shows each plus one.
const QVector<int> &firTapTable();

// maxTaps values (none when maxTaps <= 0). A design never writes past maxTaps: taps, or the
// custom coefficients, beyond it are left out. A sample rate of 0 or less designs nothing.
// Even tap counts use the same sinc with its centre between the two middle taps.
QVector<double> designFir(FirDesignParams params, int sampleRate);

// Published Kaiser rule: beta from the stop-band attenuation in dB (A >= 21).
double kaiserBeta(int attDb);
// Applies the Kaiser window to h[0..M-1]; false (h unchanged) for A below 21.
bool kaiserWindow(QVector<double> &h, int M, int A);
// Modified Bessel function of the first kind, order 0: sixteen terms of its power series.
double besselI0(double x);

// The coefficients of a coefficient text as doubles: strings as the number they spell (0 when
// none), numbers as they are, anything else 0.
QVector<double> coefficientValues(const QJsonArray &arr);
// What the plot designs from a block: the low-pass cut-off is the block's high edge.
FirDesignParams paramsFromBlock(const CFirItem &item);

} // namespace FirDesign

using FirDesign::besselI0;
using FirDesign::designFir;
using FirDesign::kaiserWindow;
