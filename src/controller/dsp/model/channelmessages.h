#pragma once

#include <QString>

// Requests of the DSP channel strips (gain, mute, inverse) and their windowed reads.
// inOrOut 0 addresses the input side ("inArr"), 1 the output side ("outArr"); any
// other value leaves the array out. Indexes are flat indexes of that side.

QString makeSetGainDbMsg(int inOrOut, int index, double gainDb);
QString makeSetMuteMsg(int inOrOut, int index, int val);
QString makeSetInverseMsg(int inOrOut, int index, int val);

// {"ops":"getGainDb" | "getMute" | "getInverse","uiTag":"dspUiTag"}: every channel of both sides.
QString makeGetGainDbMsg();
QString makeGetMuteMsg();
QString makeGetInverseMsg();

// {"idStart":"n","ops":"get…BatchIn","uiTag":"dspUiTag"}: one side from flat index n on.
QString makeGetGainDbBatchInMsg(int idStart);
QString makeGetMuteBatchInMsg(int idStart);
QString makeGetInverseBatchInMsg(int idStart);
QString makeGetGainDbBatchOutMsg(int idStart);
QString makeGetMuteBatchOutMsg(int idStart);
QString makeGetInverseBatchOutMsg(int idStart);

// Gain as the devices read it: general format, at most 6 significant digits.
QString gainDbText(double gainDb);
