/*
 * Evaluates a digital filter's transfer function at one frequency: omegaAt gives the angle, polyAt
 * sums numerator and denominator there, and magnitudeDb converts the quotient to decibels.
 */
#include "dsp/response/transferresponse.h"

#include <cmath>
#include <limits>

namespace TransferResponse {

double omegaAt(double freqHz, double rate)
{
    // Written as a negation so that a NaN rate also ends here.
    if (!(rate > 0.0))
        return 0.0;
    // 20.37 Hz is evaluated at 20.3 Hz: 203.7 truncates to 203, and the factor 10 cancels against
    // the one below.
    return 2.0 * M_PI * std::trunc(10.0 * freqHz) / (10.0 * rate);
}

std::complex<double> polyAt(const double *coeffs, int count, double omega)
{
    std::complex<double> sum(0.0, 0.0);
    if (!coeffs)
        return sum;
    for (int k = 0; k < count; ++k) {
        const double phase = -omega * k;
        sum += coeffs[k] * std::complex<double>(std::cos(phase), std::sin(phase));
    }
    return sum;
}

std::complex<double> evaluate(const double *b, int nb, const double *a, int na, double freqHz, double rate)
{
    const double w = omegaAt(freqHz, rate);
    const std::complex<double> num = polyAt(b, nb, w);
    const std::complex<double> den = polyAt(a, na, w);
    if (den == std::complex<double>(0.0, 0.0)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    return num / den;
}

double magnitudeDb(std::complex<double> h)
{
    return 20.0 * std::log10(std::abs(h));
}

} // namespace TransferResponse
