// Numbers in the programs' settings file: both programs store window
// positions and switches as "%i" text, the 16-bit value the platform reads
// back.
#pragma once

#include "platform.h"

// Writes value into section/key of iniPath as decimal text of its 16-bit
// value. 0 when the file could not be written.
BOOL WriteSettingNumber(const char* section, const char* key, int value, const char* iniPath);
