// Every key of the settings file (kova.ini) the two programs and the
// decoder set-up read or write, in one table: its section, its key, its
// default and, for numbers, the values a settings dialog accepts. Numbers
// are stored as "%i" text of their 16-bit value and read back as the signed
// 16-bit value they were written as; a value outside the range is read as
// it stands (a dialog writes it back unchanged unless the user changes it).
#pragma once

#include "platform.h"

enum SettingId : int {
  // [Config]: the viewer.
  kSettingViewerX,             // "AttrX": the main window's left edge
  kSettingViewerY,             // "AttrY": its top edge
  kSettingViewerUseMenu,       // "UseMenu": the menu bar, from the next start
  kSettingViewerLastView,      // "LastView": the file shown last
  kSettingViewerDocumentCheck, // "DocumetCheck" (spelt as files hold it): look for companion documents
  kSettingViewerSkipSpace,     // "SkipSpace": full-screen shows the content box only
  kSettingViewerReplenish,     // "Replenish": smooth enlargement of 16-colour pictures
  kSettingViewerSlideInterval, // "SlideInterval": milliseconds per picture of the continuous display
  kSettingViewerStartZoom,     // "StartZoom": 0 the first picture at 1x, 1 at the largest whole zoom the screen holds
  kSettingViewerAllTypes,      // "AllTypes": 0 the list holds the shown file's extension, 1 every kind of picture
  kSettingViewerAspectCorrection, // "AspectCorrection": non-square pixels shown square (View menu)
  // [KovaFiler]: the filer, and what the viewer's filer dialog edits for it.
  kSettingFilerX,              // "AttrX", "AttrY", "AttrW", "AttrH": the window's rectangle
  kSettingFilerY,
  kSettingFilerWidth,
  kSettingFilerHeight,
  kSettingFilerLastView,       // "LastView": the pattern shown last
  kSettingFilerSingleClick,    // "SingleClick": hover highlights, one click opens
  kSettingFilerBackRead,       // "BackRead": decode the thumbnails out of view too
  kSettingFilerDecoderPath,    // "DecKovaPath": the MAG decoder plug-in
  kSettingFilerImageSize,      // "ImageSize": 0..3, kept for the dialog; the grid is always 128 x 96
  kSettingCount,
};

struct SettingKey {
  SettingId id;  // its place in the table
  const char* section;
  const char* key;
  bool text;     // a string; else a number
  int fallback;  // a number's value when the key is absent (texts: empty)
  int low, high; // the numbers a dialog accepts
};

constexpr const char* kViewerSection = "Config";
constexpr const char* kFilerSection = "KovaFiler";

inline constexpr int kPositionLow = -32768, kPositionHigh = 32767;

inline constexpr SettingKey kSettingKeys[] = {
    {kSettingViewerX, kViewerSection, "AttrX", false, CW_USEDEFAULT, kPositionLow, kPositionHigh},
    {kSettingViewerY, kViewerSection, "AttrY", false, CW_USEDEFAULT, kPositionLow, kPositionHigh},
    {kSettingViewerUseMenu, kViewerSection, "UseMenu", false, 1, 0, 1},
    {kSettingViewerLastView, kViewerSection, "LastView", true, 0, 0, 0},
    {kSettingViewerDocumentCheck, kViewerSection, "DocumetCheck", false, 1, 0, 1},
    {kSettingViewerSkipSpace, kViewerSection, "SkipSpace", false, 1, 0, 1},
    {kSettingViewerReplenish, kViewerSection, "Replenish", false, 1, 0, 1},
    {kSettingViewerSlideInterval, kViewerSection, "SlideInterval", false, 2000, 0, 32767},
    {kSettingViewerStartZoom, kViewerSection, "StartZoom", false, 0, 0, 1},
    {kSettingViewerAllTypes, kViewerSection, "AllTypes", false, 0, 0, 1},
    {kSettingViewerAspectCorrection, kViewerSection, "AspectCorrection", false, 1, 0, 1},
    {kSettingFilerX, kFilerSection, "AttrX", false, CW_USEDEFAULT, kPositionLow, kPositionHigh},
    {kSettingFilerY, kFilerSection, "AttrY", false, CW_USEDEFAULT, kPositionLow, kPositionHigh},
    {kSettingFilerWidth, kFilerSection, "AttrW", false, CW_USEDEFAULT, kPositionLow, kPositionHigh},
    {kSettingFilerHeight, kFilerSection, "AttrH", false, CW_USEDEFAULT, kPositionLow, kPositionHigh},
    {kSettingFilerLastView, kFilerSection, "LastView", true, 0, 0, 0},
    {kSettingFilerSingleClick, kFilerSection, "SingleClick", false, 0, 0, 1},
    {kSettingFilerBackRead, kFilerSection, "BackRead", false, 0, 0, 1},
    {kSettingFilerDecoderPath, kFilerSection, "DecKovaPath", true, 0, 0, 0},
    {kSettingFilerImageSize, kFilerSection, "ImageSize", false, 2, 0, 3},
};

// Each entry sits at its id, so a lookup is an index.
constexpr bool SettingTableInOrder() {
  int i = 0;
  for (const SettingKey& k : kSettingKeys)
    if (k.id != i++) return false;
  return i == kSettingCount;
}
static_assert(SettingTableInOrder(), "kSettingKeys lists every SettingId at its place");

constexpr const SettingKey& Setting(SettingId id) { return kSettingKeys[id]; }
// A number's default as the 16-bit value it is read as.
constexpr int16_t SettingDefault(SettingId id) { return static_cast<int16_t>(Setting(id).fallback); }

// A number: the stored value (signed 16-bit), or the default when absent.
int ReadSetting(SettingId id, const char* iniPath);
// A number, as "%i" text of its 16-bit value. 0 when the file could not be
// written.
BOOL WriteSetting(SettingId id, int value, const char* iniPath);
// A text into out (size bytes), empty when absent.
void ReadSettingText(SettingId id, char* out, int size, const char* iniPath);
BOOL WriteSettingText(SettingId id, const char* value, const char* iniPath);
