#include "dsp/response/firresponse.h"

#include "dsp/response/transferresponse.h"

#include <algorithm>
#include <cmath>

namespace FirResponse {

const QVector<double> &plotGrid()
{
    static const QVector<double> grid = [] {
        QVector<double> g;
        g.reserve(950);
        for (int k = 0; k < 19980;) {
            g.append(20.0 + k);
            if (k < 200)
                k += 1;
            else if (k < 500)
                k += 2;
            else if (k < 1000)
                k += 10;
            else if (k < 10000)
                k += 20;
            else
                k += 100;
        }
        return g;
    }();
    return grid;
}

QVector<double> responseDb(const QVector<double> &h, double rate)
{
    const QVector<double> &grid = plotGrid();
    QVector<double> out;
    out.reserve(grid.size());
    for (double f : grid) {
        // The denominator is 1, so the transfer value is the taps' polynomial.
        const double w = TransferResponse::omegaAt(f, rate);
        out.append(TransferResponse::magnitudeDb(TransferResponse::polyAt(h.constData(), h.size(), w)));
    }
    return out;
}

QVector<QPointF> chartPoints(const QVector<double> &db)
{
    const QVector<double> &grid = plotGrid();
    QVector<QPointF> points;
    const int n = std::min(grid.size(), db.size());
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        // A silent point (-inf) has no place on the chart; it lies below the visible range.
        if (std::isfinite(db.at(i)))
            points.append(QPointF(std::log10(grid.at(i)), 10.0 * db.at(i)));
    }
    return points;
}

} // namespace FirResponse
