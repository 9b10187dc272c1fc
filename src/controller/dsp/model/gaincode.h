#pragma once

// Matrix crosspoint gains travel as codes in 0.25 dB steps: 1..48 = +0.25..+12 dB,
// 49..240 = -0.25..-48 dB, anything else 0 dB. Both functions are pure.
float gainCodeToDb(int code);

// Rounds to the nearest 0.25 dB step (halves away from zero); gains outside -48..+12 dB give 0.
int dbToGainCode(float db);
