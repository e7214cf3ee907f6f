/*
 * Reads and writes single settings in an ini file, taking section, key and numeric default from
 * the table entry of the id.
 */
#include "settings.h"

int ReadSetting(SettingId id, const char* iniPath) {
  const SettingKey& k = Setting(id);
  // The cast brings back the sign: a stored 65535 reads as -1.
  return static_cast<int16_t>(GetPrivateProfileInt(k.section, k.key, k.fallback, iniPath));
}

BOOL WriteSetting(SettingId id, int value, const char* iniPath) {
  const SettingKey& k = Setting(id);
  char text[16];
  // Narrowed before formatting, so 40000 is stored as "-25536".
  wsprintf(text, "%i", static_cast<int16_t>(value));
  return WritePrivateProfileString(k.section, k.key, text, iniPath);
}

void ReadSettingText(SettingId id, char* out, int size, const char* iniPath) {
  const SettingKey& k = Setting(id);
  GetPrivateProfileString(k.section, k.key, "", out, size, iniPath);
}

BOOL WriteSettingText(SettingId id, const char* value, const char* iniPath) {
  const SettingKey& k = Setting(id);
  return WritePrivateProfileString(k.section, k.key, value, iniPath);
}
