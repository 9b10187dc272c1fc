#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class AutomixNodeData;

// Rules of the automixer node editor without widgets: input numbering and names, the slider
// mappings, the node's request object, reply reading and the channel selection.
namespace AutomixRules {

// Inputs an automixer may take: analog inputs, network inputs, USB inputs (up to chNumIn), then
// the outputs of the automixers before this one.
struct InputCounts
{
    int analog = 0;
    int network = 0;
    int chNumIn = 0;
    int nodeIndex = 0;

    int total() const { return qMax(0, chNumIn) + qMax(0, nodeIndex); }
};

// Name of input ch. A number beyond the name lists (or beyond the inputs) gets a made-up name
// instead of indexing past them.
QString channelName(int ch, const InputCounts &counts, const QStringList &analogNames,
                    const QStringList &networkNames);

// Slider positions of the dB rows and back (single precision, truncated toward zero).
int duckDbToSlider(float db);
float sliderToDuckDb(int value);
int decayDbToSlider(float db);
float sliderToDecayDb(int value);
int trigDbToSlider(float db);
float sliderToTrigDb(int value);

// Gate mode switches the node's processing on: refused while the load average is above 90.
bool refuseMode(int index, int loadAverage);

// "obj" of "setNodeData": every parameter of the node.
QJsonObject nodeObject(const AutomixNodeData &node);

// A reply as the editor reads it.
struct Reply
{
    enum Kind { NotMine, Failed, Active, Level, Other };
    Kind kind = NotMine;
    QStringList values; // "arr" of the two polls
};
Reply readReply(const QString &text, const QString &blockFlag);

// Which channels feed the node, in slot order once applied, and the word kept for each.
class Selection
{
public:
    static constexpr int kPerPage = 128;
    static constexpr int kPerRow = 16;

    void setLimits(int maxChNum, int total);
    int maxChNum() const { return m_maxChNum; }
    int total() const { return m_total; }

    // From the node's words: each channel once, in slot order; empty slots skipped.
    void load(const QList<qint64> &masks);
    // One word per slot: the chosen channels in order with their kept (or default) words, then
    // empty slots.
    QList<qint64> apply(int slotCount);

    const QList<int> &selected() const { return m_selected; }
    bool isSelected(int ch) const { return m_selected.contains(ch); }
    bool isFull() const { return m_selected.size() >= m_maxChNum; }
    void storeMask(int ch, qint64 mask) { m_masks.insert(ch, mask); }
    qint64 maskOf(int ch) const { return m_masks.value(ch, 0); }

    // A channel button: false when it would go over the slot count (nothing changes).
    bool toggle(int ch, bool checked);
    // A row button of the row [first, end): clears the row when its last channel is chosen, else
    // fills it in order; false when the slots ran out on the way.
    bool toggleRow(int first, int end);
    void sort();

    // Paging of the panel.
    int pageCount() const;
    QString pageText(int page) const;
    // Channel of button i on page, -1 when the button is hidden there.
    int channelAt(int page, int button) const;
    bool rowVisible(int page, int row) const;
    // Row [first, end) of row button b on page.
    int rowFirst(int page, int row) const { return kPerPage * page + kPerRow * row; }
    int rowEnd(int page, int row) const { return qMin(rowFirst(page, row) + kPerRow, m_total); }

private:
    QList<int> m_selected;
    QMap<int, qint64> m_masks;
    int m_maxChNum = 0;
    int m_total = 0;
};

} // namespace AutomixRules
