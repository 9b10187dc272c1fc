#pragma once

#include "dsp/response/eqresponse.h"

#include <QPoint>
#include <QRect>
#include <QString>

class CEqBlockItem;
class CHlpfItem;

// Rules of the EQ and crossover editor without widgets: the slope lists, where the graph handles
// stand, what a dragged handle means, the value label and which replies are the editor's.
namespace EqEditorRules {

// One entry of the high/low-pass slope lists.
struct SlopeEntry
{
    const char *text;
    int type;
    int order;
};

constexpr int kSlopeEntryCount = 13;
// Entry index (0..12); an index outside the list gives entry 0.
SlopeEntry slopeEntry(int index);
// The entry that shows a block's type and order; orders other than 1, 2, 4 and 6 show as 48 dB.
int slopeEntryIndex(int type, int order);

// Graph units (pixels divided by newAdjScale): x 20 is 19.7 Hz, 1016 is 20200 Hz; y 62 is +12 dB,
// 300 is -24 dB.
int graphX(double freq);
int graphY(double gainDb);
constexpr int kZeroDbY = 141;

// Handle positions in pixels for the factor k (newAdjScale, or 1/1.3 before the frame scales).
QPoint bandHandlePos(double freq, double gainDb, double k);
QPoint cutoffHandlePos(double freq, double k);

// What a handle dragged to pixel (x, y) stands for, each rounded to 0.1.
double dragFreq(int x, double scale);
double dragGain(int y, double scale);

// A handle's proposed move (its index: 0 high-pass, 1..99 band, 100 and above low-pass): false
// when the new x leaves [minX, maxX]; else the position held inside the curve area, cut-off
// handles keeping their y.
bool handleMove(QPoint current, QPoint delta, int minX, int maxX, int bandIndex, double scale, QPoint *to);
// "H", the band number, or "L".
QString handleText(int bandIndex);

// The value label beside a handle at pixel (x, y): right of it, or left in the right half.
QRect valueLabelRect(int x, int y, double scale);
// "1000Hz\n-3dB\nwid:1.5" for a band; "80Hz" for a cut-off.
QString bandValueText(float freq0, float dbGain, float qBwS);
QString cutoffValueText(float freq0);

// Whether a reply's block flag is one of the editor's: the EQ block's flag alone or followed by
// ":" and one of its band indexes, the high-pass or the low-pass flag. Absent blocks ("--" or
// empty) match nothing.
bool replyIsOurs(const QString &replyFlag, const QString &eqFlag, const QString &hpfFlag,
                 const QString &lpfFlag, int bandCount);

// The curves' input from the editor's blocks (any of them may be null).
EqResponse::CurveInput curveInput(const CEqBlockItem *eq, const CHlpfItem *hpf, const CHlpfItem *lpf);

} // namespace EqEditorRules
