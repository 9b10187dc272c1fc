/*
 * Defines the Qt logging category "tl.dsp.programs" for the program code.
 */
#include "dsp/programs/core/programslog.h"

Q_LOGGING_CATEGORY(lcDspPrograms, "tl.dsp.programs")
