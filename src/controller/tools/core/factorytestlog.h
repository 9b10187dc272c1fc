#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The factory test's result log: one text file a day per device class and inspection step, in
// the program folder, read by the production line to count tested and passed devices.
namespace FactoryTestLog {

// "2通道" ... "32通道" for test types 0..4; any other value counts as 2 channels.
QString deviceClassText(int testType);
// "总检" for step 1, "初检" for any other.
QString stepText(int testStep);

// folder + "/yyyy-MM-dd <class> <step>.txt"
QString fileName(const QString &folder, const QDateTime &now, int testType, int testStep);
// "yyyy-MM-dd HH:mm:ss <entry>\r\n" in UTF-8. Control characters of the entry (device texts
// from the network) become blanks, so an entry is always exactly one line.
QByteArray line(const QDateTime &now, const QString &entry);

QString testedEntry(const QString &devId); // "测试: " + id
QString passedEntry(const QString &devId); // "成功: " + id

// Appends one line to the day's file, creating it when missing. The name and the time stamp
// come from the same clock reading. False when the file cannot be written.
bool append(const QString &folder, const QDateTime &now, int testType, int testStep, const QString &entry);

} // namespace FactoryTestLog
