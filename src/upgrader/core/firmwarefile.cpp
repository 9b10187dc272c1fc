/*
 * Tests whether a chosen path can be opened as a regular file and words the refusal for the user.
 * check() keeps nothing open, as its QFile closes on return, so the result describes only the
 * moment of the call.
 */
#include "core/firmwarefile.h"

#include "regularfile.h"

#include <QFile>

namespace FirmwareFile {

Check check(const QString &path)
{
    QFile file(path);
    switch (RegularFile::openForReading(file)) {
    case RegularFile::Open::Ok:
        return Check::Ok;
    case RegularFile::Open::NotRegular:
        return Check::NotRegular;
    case RegularFile::Open::Failed:
        break;
    }
    return Check::Unreadable;
}

QString refusalText(Check outcome, bool chinese)
{
    switch (outcome) {
    case Check::Ok:
        break;
    case Check::NotRegular:
        return QString::fromUtf8(chinese ? "不是合法的固件文件，请选择普通文件"
                                         : "Not a valid firmware file, please choose a regular file");
    case Check::Unreadable:
        return QString::fromUtf8(chinese ? "无法读取固件文件" : "Cannot read the firmware file");
    }
    // Reached for Ok, which has no text.
    return QString();
}

} // namespace FirmwareFile
