#pragma once

// Piecewise scale of the editors' frequency sliders (positions 0..2850, 20 Hz..20 kHz):
// fine steps where the ear is sensitive, coarse ones above 10 kHz.
namespace FreqScale {

constexpr int kMinPos = 0;
constexpr int kMaxPos = 2850;

// Position to Hz: 0 -> 20, 800 -> 100, 1200 -> 500, 1950 -> 2000, 2750 -> 10000, 2850 -> 20000.
double sliderToFreq(int pos);
// Hz to position, truncated toward zero.
int freqToSlider(double freq);

} // namespace FreqScale

using FreqScale::freqToSlider;
using FreqScale::sliderToFreq;
