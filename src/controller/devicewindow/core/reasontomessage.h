#pragma once

#include <QString>

// A device's failure "reason" (or the success text "设置成功") as a message in the current
// language; reasons it does not know are shown as they came.
QString reasonToMessage(const QString &reason);
