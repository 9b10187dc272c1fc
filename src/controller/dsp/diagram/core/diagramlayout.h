#pragma once

#include <QString>
#include <QStringList>

class CBaseItem;
class CDeviceDspData;

// The input column counts inputs, then automixer nodes, then the echo-cancellation node in one
// index space; outputs count on their own. Node counts are bounded by the node lists, so a stored
// count larger than its list never indexes past it.
struct DiagramIndex
{
    enum Kind { None, Channel, AutoMixer, Aec };

    int channels = 0;
    int automixers = 0;
    int aecs = 0;
    int outputs = 0;

    static DiagramIndex of(const CDeviceDspData *data);

    int inputRows() const { return channels + automixers + aecs; }
    // Kind of an input-side index and its index within that kind (-1 for None).
    Kind inputKind(int index, int *local = nullptr) const;
    bool validOutput(int index) const { return index >= 0 && index < outputs; }
};

// Paging over at most kPageRows rows per column. On a short screen fewer rows fit the page
// (fitRows); the bar then pages over what does not fit, so that the last row can still be
// reached.
struct DiagramPaging
{
    static constexpr int kPageRows = 14;

    int inRows = 0;
    int outRows = 0;
    int fitRows = kPageRows;

    int showIn() const;
    int showOut() const;
    // The rows wholly visible at once: fitRows within 1 to kPageRows.
    int pageRows() const;
    bool needsBar() const { return inRows > pageRows() || outRows > pageRows(); }
    // The vertical bar's maximum (0 without a bar).
    int maximum() const;
    // Length of the bar's handle for a bar of barHeight pixels; 50 when there are no rows.
    double handleLength(int barHeight) const;

    // One wheel notch from idStart: *next is the new first row; the result tells whether the
    // event is consumed (false at either end).
    static bool wheel(int idStart, int maximum, int delta, int *next);
    // The first row the jump box asks for, or -1 when the text is no number from 1 to inputCount.
    static int jumpTarget(const QString &text, int inputCount);
    static QString jumpPlaceholder(int inputCount);
};

// What one strip's name field shows.
struct StripName
{
    QString text;
    QString objectName;
    bool editable = false;
};

namespace DiagramNames {

// Name field of input (isInput) or output channel ch: analog names first, then network names,
// then USB channels. A name missing from a short list shows a default that is read-only, so it
// never goes back to the device as the channel's name.
StripName channelName(bool isInput, int ch, int analogCount, int networkCount, const QStringList &analogNames,
                      const QStringList &networkNames);
// The kind prefix of a block button's object name ("EQ", "HPF", ...); empty for an unknown kind.
QString blockKind(const CBaseItem *item);
// Colour of a block kind when not bypassed, as "rgb(r,g,b)"; empty for an unknown kind.
QString blockColour(const QString &kind);
// The delay block's capacity in seconds, with 6 significant digits and no trailing zeros.
QString delaySeconds(int maxNum, int sampleRate);
// Style of a block button (P = padding with int(5 x scale)).
QString blockStyle(const QString &kind, bool bypass, double scale);
// The button that shows block i of a chain of n blocks: outputs run right to left.
inline int buttonForBlock(bool isInput, int n, int i)
{
    return isInput ? i : n - 1 - i;
}
// Splits a row widget's object name at ':'; field k as a number, or -1 when missing or not one.
int field(const QString &objectName, int k);

} // namespace DiagramNames

// The device's DSP lock code mapped as every DSP page maps it, and what the diagram shows.
struct DiagramLock
{
    int code = 0; // mapped code
    bool translucent = false;
    bool transparent = false;
    bool raiseScrollers = false;
    bool locked = false;

    static DiagramLock of(int storedState);
};
