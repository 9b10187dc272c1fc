#pragma once

#include <QString>

// The firmware the devices fetch is whatever the chosen path holds when the file server opens it.
// Only a regular file will do (a symbolic link to one counts): the server would wait for good on a
// named pipe and never come to the end of a device file.
namespace FirmwareFile {

enum class Check {
    Ok,
    NotRegular, // a pipe, device, socket or folder
    Unreadable, // missing, a dangling link, or not ours to read
};

// Looks at path without waiting on it, whatever it is.
Check check(const QString &path);

// What the user is told when the file is refused; empty for Ok.
QString refusalText(Check outcome, bool chinese);

} // namespace FirmwareFile
