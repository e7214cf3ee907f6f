/*
 * Formats value as decimal text and stores it through the profile call.
 */
#include "setting_number.h"

BOOL WriteSettingNumber(const char* section, const char* key, int value, const char* iniPath) {
  char text[16];
  wsprintf(text, "%i", value);
  return WritePrivateProfileString(section, key, text, iniPath);
}
