#pragma once

#include <QString>

// Compares firmware versions as dotted numbers ("3.1.10" is above "3.1.4"). Missing parts count
// as 0 and an empty text is below every version. A part's non-digit tail breaks ties as text.
// Returns <0, 0 or >0 like strcmp.
int compareVersions(const QString &a, const QString &b);

inline bool versionAtLeast(const QString &version, const QString &minimum)
{
    return compareVersions(version, minimum) >= 0;
}
