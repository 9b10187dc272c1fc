#pragma once

#include <QByteArray>
#include <QString>

// Where one upgrade run serves its firmware: a path of its own under the file server, so that a
// device told by an earlier run, fetching late or again, gets a refusal from the next run's server
// instead of that run's file.
namespace RunPath {

// "/<32 hex digits, random>/<the file's name, percent-encoded>": no blank (the command is split at
// blanks) and no character a URL must not carry.
QByteArray make(const QString &firmwareFileName);

} // namespace RunPath
