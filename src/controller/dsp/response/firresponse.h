#pragma once

#include <QPointF>
#include <QVector>

// The FIR editor's response curve: 950 frequencies from 20 Hz to 19920 Hz, denser where the
// logarithmic axis is wide.
namespace FirResponse {

// 20..219 by 1, 220..518 by 2, 520..1010 by 10, 1020..10000 by 20, 10020..19920 by 100 (Hz).
const QVector<double> &plotGrid();

// 20 log10 |H| of the taps h at each grid frequency, evaluated at rate Hz (a rate of 0 or less
// evaluates every point at 0 Hz). An all-zero filter gives -inf.
QVector<double> responseDb(const QVector<double> &h, double rate);

// Chart points (log10 f, tenths of a dB), in grid order; values are not clamped, points of
// -inf dB (or NaN) are left out.
QVector<QPointF> chartPoints(const QVector<double> &db);

} // namespace FirResponse
