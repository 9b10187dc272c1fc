/*
 * Writes the factory test's results as text lines. append() derives both the file name and the
 * line from the one time it is given, so an entry stamped just before midnight cannot land in the
 * next day's file. Nothing is kept open or remembered between calls; the other functions only
 * build texts.
 */
#include "factorytestlog.h"

#include <QDebug>
#include <QFile>

namespace FactoryTestLog {

QString deviceClassText(int testType)
{
    // These texts become part of the file name, so changing one starts a separate log file.
    switch (testType) {
    case 1:
        return QString::fromUtf8("4通道");
    case 2:
        return QString::fromUtf8("8通道");
    case 3:
        return QString::fromUtf8("16通道");
    case 4:
        return QString::fromUtf8("32通道");
    default:
        return QString::fromUtf8("2通道");
    }
}

QString stepText(int testStep)
{
    return testStep == 1 ? QString::fromUtf8("总检") : QString::fromUtf8("初检");
}

QString fileName(const QString &folder, const QDateTime &now, int testType, int testStep)
{
    // Type 2 with step 0 gives a name ending in "8通道 初检.txt".
    return folder + QLatin1Char('/') + now.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           deviceClassText(testType) + QLatin1Char(' ') + stepText(testStep) + QStringLiteral(".txt");
}

QByteArray line(const QDateTime &now, const QString &entry)
{
    QString text = entry;
    // Each character is replaced by one blank, so a "\r\n" inside the entry becomes two blanks and
    // the length stays the same. Tabs are replaced too.
    for (QChar &c : text) {
        // Every character a reader may take for a line end: controls, NEL, LS and PS.
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == 0x85 || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    // The line end is added after the replacement, which would otherwise blank it as well.
    return (now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') + text).toUtf8() + "\r\n";
}

QString testedEntry(const QString &devId)
{
    return QString::fromUtf8("测试: ") + devId;
}

QString passedEntry(const QString &devId)
{
    return QString::fromUtf8("成功: ") + devId;
}

bool append(const QString &folder, const QDateTime &now, int testType, int testStep, const QString &entry)
{
    QFile file(fileName(folder, now, testType, testStep));
    // Append creates a missing file but not a missing folder, which ends here with false. Text
    // mode is left out because line() already supplies "\r\n", and on Windows the "\n" would be
    // expanded again.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning() << "factory test log: cannot open" << file.fileName() << file.errorString();
        return false;
    }
    // The count compared below is in UTF-8 bytes, not characters: the five characters of "测试: "
    // and its blank take more bytes than that. flush() is checked too, since write() may only have
    // filled the buffer.
    const QByteArray bytes = line(now, entry);
    // One write of the whole line, so a full disk never leaves half a line behind unnoticed.
    const bool ok = file.write(bytes) == bytes.size() && file.flush();
    if (!ok)
        qWarning() << "factory test log: write failed" << file.fileName() << file.errorString();
    return ok;
}

} // namespace FactoryTestLog
