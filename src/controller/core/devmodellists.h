#pragma once

#include <QString>

// Constant lists of device model codes that decide, per model, which pages and transports apply.
class DevModelLists
{
public:
    // Large-matrix host models, by model code (case-insensitive substring).
    static bool isLargeMatrixCode(QString model);
    // Large-matrix host models, by device name or id (case-insensitive substring).
    static bool isLargeMatrixName(QString text);
};
