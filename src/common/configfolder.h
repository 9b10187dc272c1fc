#pragma once

#include <QString>
#include <QtGlobal>

// Files the programs write beside themselves, in the working folder or in the runtime folder go to
// the folder named by TL_CONFIG_DIR instead when it is set. Only the tests set it, so that test
// processes running at once each keep their own; the shipped programs never see it.
// Returns the file's path there, or an empty text when the variable is not set.
inline QString configFolderFile(const QString &name)
{
    const QString dir = qEnvironmentVariable("TL_CONFIG_DIR");
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + name;
}
