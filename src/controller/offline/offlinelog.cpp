#include "offline/offlinelog.h"

Q_LOGGING_CATEGORY(lcOffline, "tl.offline")
