#pragma once

#include <QString>

// Requests of the DSP group page: compact JSON, sorted keys, every value a string; group is the
// group index 0 to 15.
QString makeGetGroupGainDbMsg(int group);
QString makeGetGroupMuteMsg(int group);
QString makeSetGroupGainDbMsg(int group, double gainDb);
QString makeSetGroupMuteMsg(int group, bool mute);
QString makeSetGroupNameMsg(int group, const QString &name);
