#pragma once

#include <QString>
#include <QStringList>

// Requests of the DSP matrix page: compact JSON, every value a string, indexes 0-based (outIndex =
// matrix output, inIndex = matrix input). isBatch marks requests of the whole-matrix operations;
// the device echoes it.
QString makeGetMatrixMsg(int outIndex);
QString makeGetMatrixBatchMsg(int outIndex, int idStart);
QString makeSetMatrixGainMsg(int outIndex, int inIndex, int code, bool isBatch);
QString makeSetMatrixMuteMsg(int outIndex, int inIndex, bool mute, bool isBatch);
QString makeSetMatrixModeMsg(int outIndex, bool mode);
// The four level requests of the models that poll their lamps on port 9995.
QStringList makeMatrixMeterMsgs();
