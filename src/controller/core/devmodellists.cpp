#include "devmodellists.h"

bool DevModelLists::isLargeMatrixCode(QString model)
{
    static const char *const codes[] = {"q128c0d", "q128c0dz", "q256c0d",  "q256c0dz", "q512c0",
                                        "q512c0d", "q512c0dz", "q1024c0d", "q1536c0d"};
    for (const char *code : codes) {
        if (model.contains(QLatin1String(code), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool DevModelLists::isLargeMatrixName(QString text)
{
    static const char *const prefixes[] = {"Q1536C32D-", "Q128C32D-", "Q256C32D-", "Q512C32D-", "Q1024C32D-"};
    for (const char *prefix : prefixes) {
        if (text.contains(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}
