#pragma once

// The topology command language of the default-configuration editor: commands joined by "@", each
// "keyword#field#...", read into eight tables, and the DSP "config" object built from the tables
// and the channel counts.
//
//   comm#in|out#channels#{json object}   a channel's whole "commArr" entry
//   proc#in|out#channels#[json array]    a channel's "procArr"
//   core#in|out#a,b,...|a-b#number       the DSP core of channels
//   matrix#(i,o);[i1-i2,o1-o2];...       crosspoints switched on
//   gainShared#a,b,...|a-b|a             outputs whose gains are shared
//
// Channels are "a,b,c", "a-b" (empty when a > b) or "a*b*c". Every channel and number must be a
// decimal integer (spaces around it ignored) and a range exactly two of them.

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

// Channels above the editor's count limit can never be part of a configuration; ranges stop
// there, so a range such as 0-2147483647 costs nothing.
constexpr int kTopologyMaxChannels = 2000;

struct TopologyTables
{
    QMap<int, QJsonObject> inCommMap;
    QMap<int, QJsonObject> outCommMap;
    QMap<int, QJsonArray> inProcMap;
    QMap<int, QJsonArray> outProcMap;
    QMap<int, int> inCoreMap;
    QMap<int, int> outCoreMap;
    QMap<int, QSet<int>> matrixMap; // output -> inputs switched on at it
    QSet<int> gainSharedSet;

    void clear();
};

// Reads one command into tables; false when it is refused (what earlier commands wrote stays).
bool parseTopologyCommand(const QString &command, TopologyTables *tables);

// Clears tables, then reads the trimmed text's "@"-separated commands in order. On the first
// refused command returns false and sets refused to that command, trimmed; the rest is not read.
bool parseTopologyCommands(const QString &text, TopologyTables *tables, QString *refused = nullptr);

// The inner "config" object of a DSP configuration (version "4", 16 groups, inputs, matrix and
// outputs nodes) for inputs x outputs channels at sampleRate. Table entries outside the counts are
// left out.
QJsonObject makeTopologyConfig(const TopologyTables &tables, int inputs, int outputs, int sampleRate);

// The short block name of a block type code (CBaseItem::Type); "Err" for any other value.
QString topologyBlockName(int type);
