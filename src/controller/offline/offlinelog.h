#pragma once

#include <QLoggingCategory>

// Developer-facing messages of the offline project and its catalogue.
Q_DECLARE_LOGGING_CATEGORY(lcOffline)
