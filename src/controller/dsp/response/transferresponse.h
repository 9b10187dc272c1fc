#pragma once

#include <complex>

// H(e^jw) = sum b[k] e^-jwk / sum a[k] e^-jwk, with the evaluation frequency truncated to 0.1 Hz
// (w = 2 pi trunc(10 f) / (10 rate)). The EQ curves use it per biquad at 48000 Hz, the FIR plot
// over all taps with a[] = {1}.
namespace TransferResponse {

constexpr double kEqRate = 48000.0;

// Angular frequency of the evaluation point; 0 for a rate of 0 or less.
double omegaAt(double freqHz, double rate = kEqRate);

// Polynomial sum c[0] + c[1] e^-jw + ... ; empty for n <= 0 or no coefficients.
std::complex<double> polyAt(const double *coeffs, int count, double omega);

// Transfer value; a zero denominator gives NaN parts (callers leave such points out).
std::complex<double> evaluate(const double *b, int nb, const double *a, int na, double freqHz,
                              double rate = kEqRate);

// 20 log10 |H|; -inf for |H| = 0.
double magnitudeDb(std::complex<double> h);

} // namespace TransferResponse
