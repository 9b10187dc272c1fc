#pragma once

#include <QLoggingCategory>

// Developer-facing messages of the offline project and its catalogue.
Q_DECLARE_LOGGING_CATEGORY(lcOffline)

// Counts, per thread, the parts of files the readers left out (each also gets a log line), so that
// a load can tell the user which devices lost some.
void countOfflineCut();
int offlineCuts();
