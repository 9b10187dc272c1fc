#pragma once

#include <QString>

class CDeviceDspData;

// The matrix page's window over the crosspoints and its small rules. Rows are inputs, columns
// outputs, both in the flat channel order of the mixer pages.
namespace MatrixRules {

constexpr int kRows = 12; // visible inputs
constexpr int kCols = 23; // visible outputs

struct Window
{
    int nIn = 0;  // inputs of the configuration
    int nOut = 0; // outputs of the configuration
    int v = 0;    // first visible input
    int h = 0;    // first visible output

    static Window of(CDeviceDspData *data, int v, int h);
    int verMax() const { return nIn > kRows ? nIn - kRows : 0; }
    int horMax() const { return nOut > kCols ? nOut - kCols : 0; }
    bool verShown() const { return nIn > kRows; }
    bool horShown() const { return nOut > kCols; }
    int shownRows() const { return nIn < kRows ? nIn : kRows; }
    int shownCols() const { return nOut < kCols ? nOut : kCols; }
    // Window position of a crosspoint; false when it is not visible.
    bool cellOf(int in, int out, int *r, int *c) const;
    // The next output of a read chain started at h: the window's outputs h..h+22 plus one
    // over; -1 when the chain ends after k.
    int nextReadOutput(int k) const;
};

// Row and column of a grid widget name ("bt:inIndex:r:outIndex:c", "le:..."); false for
// any other name.
bool parseCellName(const QString &name, int *r, int *c);
QString buttonName(int r, int c);
QString editName(int r, int c);

// The gain field rounds to 0.5 dB, halves away from zero.
double roundHalfDb(double db);
// The gain code a spin box value sends.
int spinCode(double db);
// Text of a crosspoint gain: 2 decimals, shortest form.
QString gainText(float db);

// A level reply entry shows a signal when -60 < level <= 12 (below -60 counts as -60).
bool levelHasSignal(const QString &text);

} // namespace MatrixRules
