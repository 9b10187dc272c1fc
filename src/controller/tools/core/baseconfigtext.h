#pragma once

#include <QString>
#include <QStringList>

// The device's base configuration text: lines "key=value" joined by "\n", of ten known keys that
// the maintenance page shows as a grid of combo boxes.
namespace BaseConfigText {

constexpr int kKeyCount = 10;
// In the order the page writes them: chNum_phyRx, chNum_phyTx, chNum_dspFromNet, chNum_dspToNet,
// sampleRate, fmtType, fmtIndex, mclk, inv_lrclk, inv_bclk.
const char *key(int k);
int keyIndex(const QString &key);

// The grid's choices of a key (the channel counts from baseChannelCounts).
QStringList choices(int k, const QString &model);

struct ChannelCounts
{
    int analogIn = 0;
    int netIn = 0;
    int analogOut = 0;
    int netOut = 0;
};
ChannelCounts baseChannelCounts(const QString &model);

// The ten values of a text (blank for a key it does not give). A text without any line feed
// gives nothing; a line without "=" is skipped; the value ends at a second "="; of a key given
// twice the later value stays.
QStringList parse(const QString &text);
// The text of the grid's values: one line per non-blank value in key order, each ending with a
// line feed except the "inv_bclk" line.
QString build(const QStringList &values);
// What a change sends: the text box when the user edited it (it differs from the last received
// text and does not hold "Not"), else the text built from the grid.
QString textToSend(const QString &boxText, const QString &lastReceived, const QStringList &gridValues);
// The grid after the device's text changed under it: the device's values, with those the user
// had changed (the grid's value differs from the one read) kept as the user left them.
QStringList carryEdits(const QStringList &readValues, const QStringList &gridValues,
                       const QStringList &deviceValues);
// Nothing worth sending: empty or only blanks.
bool isBlank(const QString &text);

} // namespace BaseConfigText
