/*
 * Places the matrix page's visible grid over the crosspoints and converts the names, gains and
 * levels that go with it. Window::of takes the channel totals from the configuration and the
 * scroll offsets from the caller; cellOf and nextReadOutput then work from that snapshot. Widget
 * names built by buttonName and editName are taken apart again by parseCellName.
 */
#include "dsp/mixer/core/matrixrules.h"

#include "dsp/mixer/core/mixerchannels.h"
#include "dsp/model/gaincode.h"

#include <QStringList>

#include <cmath>

namespace MatrixRules {

Window Window::of(CDeviceDspData *data, int v, int h)
{
    Window w;
    w.nIn = MixerChannels::Side(data, 0).total();
    w.nOut = MixerChannels::Side(data, 1).total();
    w.v = v;
    w.h = h;
    return w;
}

bool Window::cellOf(int in, int out, int *r, int *c) const
{
    const int rr = in - v;
    const int cc = out - h;
    // r and c are written only on success. With v = 12, input 14 lands on row 2.
    if (rr < 0 || rr >= kRows || cc < 0 || cc >= kCols || in >= nIn || out >= nOut)
        return false;
    *r = rr;
    *c = cc;
    return true;
}

int Window::nextReadOutput(int k) const
{
    if (k < 0 || k >= nOut - 1)
        return -1;
    // With h = 0 and enough outputs, 22 is followed by 23, and 23 ends the chain.
    if (k + 1 > h + kCols)
        return -1;
    return k + 1;
}

bool parseCellName(const QString &name, int *r, int *c)
{
    const QStringList parts = name.split(QLatin1Char(':'));
    if (parts.size() != 5 || parts.at(1) != QLatin1String("inIndex") ||
        parts.at(3) != QLatin1String("outIndex"))
        return false;
    bool okR = false;
    bool okC = false;
    const int rr = parts.at(2).toInt(&okR);
    const int cc = parts.at(4).toInt(&okC);
    if (!okR || !okC || rr < 0 || rr >= kRows || cc < 0 || cc >= kCols)
        return false;
    *r = rr;
    *c = cc;
    return true;
}

QString buttonName(int r, int c)
{
    return QStringLiteral("bt:inIndex:%1:outIndex:%2").arg(r).arg(c);
}

QString editName(int r, int c)
{
    return QStringLiteral("le:inIndex:%1:outIndex:%2").arg(r).arg(c);
}

double roundHalfDb(double db)
{
    return std::round(db * 2.0) / 2.0;
}

int spinCode(double db)
{
    return dbToGainCode(float(roundHalfDb(db)));
}

QString gainText(float db)
{
    const double rounded = std::round(double(db) * 100.0) / 100.0;
    // -0.004 rounds to negative zero; the comparison swaps in plain 0 so the text carries no minus
    // sign.
    return QString::number(rounded == 0.0 ? 0.0 : rounded, 'g', 6);
}

bool levelHasSignal(const QString &text)
{
    bool ok = false;
    double v = text.trimmed().toDouble(&ok);
    if (!ok || std::isnan(v)) {
        // "-inf" and other non-numbers read as silence.
        return false;
    }
    if (v < -60.0)
        v = -60.0;
    return v > -60.0 && v <= 12.0;
}

} // namespace MatrixRules
