/*
 * Parses a command text into lookup tables and builds the JSON of a DSP configuration from them.
 * The text is cut at "@" into commands and each command at "#" into fields; the first field picks
 * a parser, which writes into the TopologyTables the caller passed. Parsers report a refusal by
 * returning false and undo nothing. makeTopologyConfig then walks the channels 0 to count - 1 and
 * looks each one up, so the counts, not the tables, decide what the result holds.
 */
#include "topologycommands.h"

#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace {

using ChannelFn = std::function<void(int)>;

// A decimal integer, spaces around it ignored; anything else is refused rather than read as 0.
bool readNumber(const QString &piece, int *value)
{
    // The target is written only on success, so a caller's default survives a refusal. Numbers
    // beyond the int range, such as 3000000000, are refused too.
    bool ok = false;
    const int v = piece.trimmed().toInt(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

// "a-b": exactly two numbers.
bool readRange(const QString &field, int *first, int *last)
{
    // The minus sign is the separator, so a bound cannot be negative: "-1-3" gives the three parts
    // "", "1" and "3" and is refused, while "3-7" gives 3 and 7.
    const QStringList parts = field.split(QLatin1Char('-'));
    return parts.size() == 2 && readNumber(parts.at(0), first) && readNumber(parts.at(1), last);
}

// A channel list as written: the listed channels, or a range first..last.
struct Channels
{
    // Used only while isRange is false; keeps the order and any repeats as written.
    QList<int> listed;
    bool isRange = false;
    int first = 0;
    int last = -1;

    // Judged before the channel limit applies: 5-3 is empty, but 3000-4000 is not, although
    // forEach visits nothing for it.
    bool isEmpty() const { return isRange ? first > last : listed.isEmpty(); }
    // A range stops at the channel limit, so only channels a configuration can hold are visited.
    void forEach(const ChannelFn &fn) const
    {
        if (!isRange) {
            for (int c : listed)
                fn(c);
            return;
        }
        // 1990-5000 visits 1990 to 1999. Listed channels take the branch above and are not limited
        // here; makeTopologyConfig leaves out those beyond its counts.
        const int end = std::min(last, kTopologyMaxChannels - 1);
        for (int c = std::max(first, 0); c <= end; ++c)
            fn(c);
    }
};

// Every piece of a separated list as a number; false on the first that is not one.
bool readList(const QStringList &pieces, Channels *channels)
{
    // split keeps empty pieces, so "1,,2" and "1," are refused. Channels read before the bad piece
    // stay in the list, which callers use only after a true result.
    for (const QString &piece : pieces) {
        int v = 0;
        if (!readNumber(piece, &v))
            return false;
        channels->listed.append(v);
    }
    return true;
}

bool readRangeInto(const QString &field, Channels *channels)
{
    channels->isRange = true;
    return readRange(field, &channels->first, &channels->last);
}

// The channel field of "comm" and "proc": "a,b", "a-b" or "a*b".
bool readChannels(const QString &field, Channels *channels)
{
    // The comma is tested first and wins over the other separators: "1-3,5" becomes "1-3" and "5",
    // and "1-3" is not a number, so ranges cannot be mixed into a list.
    if (field.contains(QLatin1Char(',')))
        return readList(field.split(QLatin1Char(',')), channels);
    if (field.contains(QLatin1Char('-')))
        return readRangeInto(field, channels);
    if (field.trimmed().isEmpty())
        return false;
    // A single channel comes through here as well: "7" holds no "*" and splits into one piece.
    return readList(field.split(QLatin1Char('*')), channels);
}

// The channel field of "core": "a,b" or "a-b" only.
bool readCoreChannels(const QString &field, Channels *channels)
{
    if (field.contains(QLatin1Char(',')))
        return readList(field.split(QLatin1Char(',')), channels);
    if (field.contains(QLatin1Char('-')))
        return readRangeInto(field, channels);
    // A lone number has neither separator and is refused; one channel can be written as the range
    // "3-3".
    return false;
}

// The direction is only looked at when there is a channel to apply it to, so an empty list lets
// any word pass.
bool forDirected(const QString &direction, bool core, const QString &field,
                 const std::function<void(bool input, int channel)> &apply)
{
    // The channel field is read before anything else, so a malformed one is refused whatever the
    // direction says.
    Channels channels;
    if (!(core ? readCoreChannels(field, &channels) : readChannels(field, &channels)))
        return false;
    if (channels.isEmpty())
        return true;
    // Compared exactly, without trimming or case folding: "In" or " in" is neither direction.
    const bool isIn = direction == QLatin1String("in");
    if (!isIn && direction != QLatin1String("out"))
        return false;
    // Nothing is applied before all checks have passed, so a refused comm, proc or core command
    // leaves the tables as they were.
    channels.forEach([&](int c) { apply(isIn, c); });
    return true;
}

bool parseJson(const QString &text, QJsonDocument *doc)
{
    QJsonParseError error;
    *doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}

bool parseComm(const QStringList &f, TopologyTables *t)
{
    QJsonDocument doc;
    // The size check must come first, as at(3) needs a fourth field. The command was already split
    // at "#", so JSON containing that character yields more than four fields and is refused.
    if (f.size() != 4 || !parseJson(f.at(3), &doc))
        return false;
    const QJsonObject value = doc.object();
    // insert replaces the channel's earlier entry as a whole; objects from two comm commands are
    // not merged.
    return forDirected(f.at(1), false, f.at(2),
                       [&](bool in, int c) { (in ? t->inCommMap : t->outCommMap).insert(c, value); });
}

bool parseProc(const QStringList &f, TopologyTables *t)
{
    QJsonDocument doc;
    if (f.size() != 4 || !parseJson(f.at(3), &doc))
        return false;
    const QJsonArray value = doc.array();
    return forDirected(f.at(1), false, f.at(2),
                       [&](bool in, int c) { (in ? t->inProcMap : t->outProcMap).insert(c, value); });
}

bool parseCore(const QStringList &f, TopologyTables *t)
{
    int core = 0;
    if (f.size() != 4 || !readNumber(f.at(3), &core))
        return false;
    // A core of -1 gives the same output as no entry, since bankNode writes "-1" for channels it
    // does not find.
    return forDirected(f.at(1), true, f.at(2),
                       [&](bool in, int c) { (in ? t->inCoreMap : t->outCoreMap).insert(c, core); });
}

// "(i,o)" switches on one crosspoint; "[i1-i2,o1-o2]" pairs two ranges step by step. [0-3,4-7]
// connects 0 to 4, 1 to 5, 2 to 6 and 3 to 7, not every input to every output.
bool parseMatrixPiece(const QString &rawPiece, TopologyTables *t)
{
    QString piece = rawPiece.trimmed();
    if (piece.contains(QLatin1Char('(')) && piece.contains(QLatin1Char(')'))) {
        piece.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        const QStringList parts = piece.split(QLatin1Char(','));
        int input = 0;
        int output = 0;
        if (parts.size() != 2 || !readNumber(parts.at(0), &input) || !readNumber(parts.at(1), &output))
            return false;
        // operator[] creates the output's set on first use, so further pieces add inputs to it and
        // repeats change nothing.
        t->matrixMap[output].insert(input);
        return true;
    }
    if (piece.contains(QLatin1Char('[')) && piece.contains(QLatin1Char(']'))) {
        piece.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        const QStringList parts = piece.split(QLatin1Char(','));
        int i1 = 0, i2 = 0, o1 = 0, o2 = 0;
        if (parts.size() != 2 || !readRange(parts.at(0), &i1, &i2) || !readRange(parts.at(1), &o1, &o2))
            return false;
        // 64-bit: the differences of two ints do not fit an int.
        const qint64 span = qint64(i2) - i1;
        // Both ranges must be equally long: [0-3,4-6] has spans 3 and 2 and is refused. Two ranges
        // reversed by the same amount pass, and the loop below then runs zero times.
        if (span != qint64(o2) - o1)
            return false;
        // Only pairs whose input and output can both be in a configuration.
        const qint64 last =
            std::min({span, qint64(kTopologyMaxChannels) - 1 - i1, qint64(kTopologyMaxChannels) - 1 - o1});
        // For [1998-2005,0-7] the span is 7 but only 1 step is left up to input 1999, so last is 1
        // and the pairs are 1998 to 0 and 1999 to 1.
        for (qint64 k = 0; k <= last; ++k)
            t->matrixMap[int(o1 + k)].insert(int(i1 + k));
        return true;
    }
    return false;
}

bool parseMatrix(const QStringList &f, TopologyTables *t)
{
    if (f.size() != 2)
        return false;
    // Pieces are stored as they are read, so a refusal leaves the earlier ones in the table. A
    // trailing ";" makes an empty last piece, which is refused.
    const QStringList pieces = f.at(1).split(QLatin1Char(';'));
    for (const QString &piece : pieces) {
        if (!parseMatrixPiece(piece, t))
            return false;
    }
    return true;
}

bool parseGainShared(const QStringList &f, TopologyTables *t)
{
    if (f.size() != 2)
        return false;
    const QString &field = f.at(1);
    Channels outputs;
    bool ok = false;
    if (field.contains(QLatin1Char(',')))
        ok = readList(field.split(QLatin1Char(',')), &outputs);
    else if (field.contains(QLatin1Char('-')))
        ok = readRangeInto(field, &outputs);
    else
        ok = readList({field}, &outputs);
    // Outputs add to the set, so several gainShared commands accumulate.
    if (ok)
        outputs.forEach([t](int o) { t->gainSharedSet.insert(o); });
    return ok;
}

// Stands in for a channel without a comm entry. It is not merged into a given entry, so keys
// missing there stay missing.
QJsonObject defaultComm()
{
    return QJsonObject{{QStringLiteral("mute"), QStringLiteral("0")},
                       {QStringLiteral("inverse"), QStringLiteral("0")},
                       {QStringLiteral("gainDb"), QStringLiteral("0")},
                       {QStringLiteral("groupId"), QStringLiteral("-1")}};
}

// Position in both arrays is the channel number, so each channel up to count gets an element even
// when no command named it: default comm, core "-1" and an empty procArr.
QJsonObject bankNode(int count, const QMap<int, QJsonObject> &comm, const QMap<int, int> &core,
                     const QMap<int, QJsonArray> &proc)
{
    QJsonArray commArr;
    QJsonArray portArr;
    for (int c = 0; c < count; ++c) {
        commArr.append(comm.contains(c) ? comm.value(c) : defaultComm());
        portArr.append(QJsonObject{{QStringLiteral("core"),
                                    core.contains(c) ? QString::number(core.value(c)) : QStringLiteral("-1")},
                                   {QStringLiteral("procArr"), proc.value(c)}});
    }
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("0")},
                       {QStringLiteral("commArr"), commArr},
                       {QStringLiteral("obj"), QJsonObject{{QStringLiteral("portArr"), portArr}}}};
}

// One port per output, each with one gain and one mute per input. Mute is the inverse of the
// table: with 3 inputs and only (1,0) set, output 0 gets "1", "0", "1".
QJsonObject matrixNode(const TopologyTables &t, int inputs, int outputs)
{
    QJsonArray gainArr;
    for (int i = 0; i < inputs; ++i)
        gainArr.append(QStringLiteral("0"));
    QJsonArray portArr;
    for (int o = 0; o < outputs; ++o) {
        const QSet<int> on = t.matrixMap.value(o);
        QJsonArray muteArr;
        for (int i = 0; i < inputs; ++i)
            muteArr.append(on.contains(i) ? QStringLiteral("0") : QStringLiteral("1"));
        portArr.append(QJsonObject{
            {QStringLiteral("mode"), t.gainSharedSet.contains(o) ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("gainArr"), gainArr},
            {QStringLiteral("muteArr"), muteArr}});
    }
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("1")},
                       {QStringLiteral("obj"), QJsonObject{{QStringLiteral("portArr"), portArr}}}};
}

} // namespace

// parseTopologyCommands relies on this for a fresh start, so a table added to the struct must be
// cleared here too.
void TopologyTables::clear()
{
    inCommMap.clear();
    outCommMap.clear();
    inProcMap.clear();
    outProcMap.clear();
    inCoreMap.clear();
    outCoreMap.clear();
    matrixMap.clear();
    gainSharedSet.clear();
}

bool parseTopologyCommand(const QString &command, TopologyTables *tables)
{
    // A blank command counts as read, so empty text or a trailing "@" is accepted.
    const QString cmd = command.trimmed();
    if (cmd.isEmpty())
        return true;
    using Parser = bool (*)(const QStringList &, TopologyTables *);
    // Keywords match exactly. A parser receives all fields with the keyword at index 0 and must
    // check their number itself before using them.
    static const struct
    {
        const char *keyword;
        Parser parse;
    } kCommands[] = {{"comm", parseComm},
                     {"proc", parseProc},
                     {"matrix", parseMatrix},
                     {"gainShared", parseGainShared},
                     {"core", parseCore}};
    const QStringList fields = cmd.split(QLatin1Char('#'));
    for (const auto &c : kCommands) {
        if (fields.first() == QLatin1String(c.keyword))
            return c.parse(fields, tables);
    }
    return false;
}

bool parseTopologyCommands(const QString &text, TopologyTables *tables, QString *refused)
{
    // Entries of an earlier text must not leak into this one. After a refusal the tables hold what
    // was read up to that point.
    tables->clear();
    const QStringList commands = text.trimmed().split(QLatin1Char('@'));
    for (const QString &command : commands) {
        if (!parseTopologyCommand(command, tables)) {
            if (refused)
                *refused = command.trimmed();
            return false;
        }
    }
    return true;
}

QJsonObject makeTopologyConfig(const TopologyTables &tables, int inputs, int outputs, int sampleRate)
{
    // A negative count is treated as zero channels.
    inputs = std::max(inputs, 0);
    outputs = std::max(outputs, 0);
    QJsonArray groups;
    for (int g = 0; g < 16; ++g) {
        groups.append(QJsonObject{{QStringLiteral("gainDb"), QStringLiteral("0")},
                                  {QStringLiteral("mute"), QStringLiteral("0")},
                                  {QStringLiteral("name"), QString()}});
    }
    // The order is fixed: inputs, matrix, outputs.
    const QJsonArray nodes{bankNode(inputs, tables.inCommMap, tables.inCoreMap, tables.inProcMap),
                           matrixNode(tables, inputs, outputs),
                           bankNode(outputs, tables.outCommMap, tables.outCoreMap, tables.outProcMap)};
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("4")},
                       {QStringLiteral("sampleRate"), QString::number(sampleRate)},
                       {QStringLiteral("customStr"), QString()},
                       {QStringLiteral("groupArr"), groups},
                       {QStringLiteral("nodeArr"), nodes}};
}

QString topologyBlockName(int type)
{
    // The type code is the index, so the order of the names must follow the codes.
    static const char *const kNames[] = {"NoiseGate", "EQ",  "HLPF",      "Delay",  "FBE",   "Compress",
                                         "Limit",     "Fir", "SignalGen", "Expand", "ChAec", "Ducker"};
    if (type < 0 || type >= int(sizeof(kNames) / sizeof(kNames[0])))
        return QStringLiteral("Err");
    return QLatin1String(kNames[type]);
}
