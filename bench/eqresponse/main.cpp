// Times recomputing the EQ editor's curves as a drag does: 8 peaking and shelving bands plus an
// 8th-order high-pass and low-pass, both the magnitude and the phase grid. Goal: under 2 ms.
// A second line adds 4 all-pass bands, which the phase grid draws point by point.
// Usage: bench_eqresponse [runs]   runs default 500

#include "dsp/response/eqresponse.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace EqResponse;

namespace {

CurveInput eightBands(int allPass)
{
    CurveInput in;
    const double freqs[] = {63, 125, 250, 500, 1000, 2000, 4000, 8000};
    for (int i = 0; i < 8; ++i) {
        BandInput b;
        b.type = i == 0 ? LowShelf : i == 7 ? HighShelf : Peaking;
        b.freq0 = freqs[i];
        b.qBwS = 0.5 + 0.25 * i;
        b.dbGain = (i % 2 ? -1.0 : 1.0) * (2.0 + i);
        in.bands.push_back(b);
    }
    for (int i = 0; i < allPass; ++i)
        in.bands.push_back({AllPass, 300.0 * (i + 1), 0.707, 0.0, false});
    in.highPass = {true, false, 40.0, LinkwitzRiley, 8};
    in.lowPass = {true, false, 16000.0, Butterworth, 8};
    return in;
}

void run(const char *label, const CurveInput &in, int runs)
{
    std::vector<double> times;
    times.reserve(size_t(runs));
    double sink = 0.0;
    for (int r = 0; r < runs; ++r) {
        CurveInput moved = in;
        moved.bands[3].freq0 += r % 100; // a drag changes one band each time
        QElapsedTimer t;
        t.start();
        const std::vector<double> m = magnitudeCurve(moved);
        const std::vector<double> p = phaseCurve(moved);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        sink += m[150] + p[2000];
    }
    std::sort(times.begin(), times.end());
    std::printf("%-32s median %.3f ms  p95 %.3f ms  max %.3f ms  (%d runs, goal < 2 ms)%s\n", label,
                times[times.size() / 2], times[times.size() * 95 / 100], times.back(), runs,
                sink == 12345.678 ? " " : "");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(10, QCoreApplication::arguments().at(1).toInt()) : 500;
    run("8 bands + HPF + LPF", eightBands(0), runs);
    run("8 bands + 4 all-pass + HPF + LPF", eightBands(4), runs);
    return 0;
}
