#pragma once

#include <QString>

class CDeviceDspData;
class JsonRef;

// The DSP configuration JSON: {"config":{"customStr","groupArr","nodeArr","sampleRate","version"},
// "id","name"}, every scalar a JSON string, keys sorted, compact.
class DspConfigJson
{
public:
    // Never fails: missing channels and nodes are written with their defaults, a missing matrix or
    // missing crosspoints as routes that are off.
    static QString write(const CDeviceDspData &data);

    // Reads the text into a new or cleared configuration whose device information is set. On
    // false (logged) the configuration holds nothing of the text; it is left cleared.
    static bool read(const QString &text, const QString &deviceVersion, CDeviceDspData &fresh);

    // True when read() would take the text for a device of these counts and model.
    static bool check(const QString &text, int chNumIn, int chNumOut, const QString &model);

private:
    // Empty when the configuration object fits a device of these counts and model (within what
    // its family holds), else why it does not.
    static QString structureProblem(const JsonRef &config, int chNumIn, int chNumOut, const QString &model);
};
