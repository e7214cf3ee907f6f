// The viewer's settings dialogs, its version box and its help.
//
// "DLG_ENV_KOVA" edits the viewer's own keys of section [Config]: the four
// that the running viewer holds in memory (three boxes and the continuous
// display's interval) change there and in the file together; "UseMenu" goes
// to the file only and counts from the next start. "AllTypes" lists the
// shown picture's folder again at once.
// "DLG_ENV_FILER" edits the filer's keys of section [KovaFiler] for the
// filer, which reads them when it starts; it also browses for the decoder
// plug-in and starts the decoder set-up program `deckovas` beside the
// viewer. Check boxes and radio buttons are plain ones that the dialogs turn
// on and off themselves. Cancel writes nothing.
#pragma once

#include "dialogs.h"
#include "framework.h"
#include "settings.h"
#include "viewer_window.h"

extern const DialogResource kEnvDialogTemplate;       // "DLG_ENV_KOVA"
extern const DialogResource kFilerEnvDialogTemplate;  // "DLG_ENV_FILER"
extern const DialogResource kAboutDialogTemplate;     // "DLG_ABOUT"

// Control ids of the three dialogs.
enum SettingsControl : int {
  kEnvDocumentCheck = 142,
  kEnvSkipSpace = 131,
  kEnvReplenish = 146,
  kEnvUseMenu = 132,
  kEnvSlideInterval = 143,
  kEnvStartZoom = 149,
  kEnvAllTypes = 144,
  kFilerSingleClick = 135,
  kFilerBackRead = 147,
  kFilerSizeGroup = 110,
  kFilerSize80 = 136,  // the four sizes 136..139 are "ImageSize" 0..3
  kFilerSize128 = 138,
  kFilerSize160 = 139,
  kFilerPathGroup = 112,
  kFilerDecoderPath = 133,
  kFilerBrowse = 111,
  kFilerSetUp = 134,
  kFilerPathChanged = 148,  // no control: the file's decoder path is read again
  kSettingsHelp = 145,
  kAboutTitle = 106,
  kAboutSecondLine = 141,
};

// While the filer settings are open, the file's "DecKovaPath" is read again
// this often, so the path the set-up program records shows in the edit.
constexpr UINT kDecoderPathWatchMs = 500;

// Help topics of the two settings dialogs.
constexpr DWORD kViewerSettingsTopic = 200;
constexpr DWORD kFilerSettingsTopic = 201;

class EnvDialog : public KDialog {
 public:
  explicit EnvDialog(KObject* parentObject) : KDialog(parentObject, "DLG_ENV_KOVA") {}
  BOOL OnInitDialog() override;
  void OnOK(WORD id, LONG lParam) override;
  void OnCommand(WORD id, LONG lParam) override;
};

class FilerEnvDialog : public KDialog {
 public:
  explicit FilerEnvDialog(KObject* parentObject) : KDialog(parentObject, "DLG_ENV_FILER") {}
  BOOL OnInitDialog() override;
  void OnOK(WORD id, LONG lParam) override;
  void OnCommand(WORD id, LONG lParam) override;

  // "ImageSize" as read, or the size button clicked last; a stored value
  // outside 0..3 is written back unchanged unless a button was clicked.
  int16_t imageSize = SettingDefault(kSettingFilerImageSize);

 private:
  void Browse();
  void StartSetUp();
  void TakeNewDecoderPath();

  // The "DecKovaPath" the edit was last filled with from the file. OK writes
  // the edit only when it holds something else (typed or browsed), so that
  // it never puts an old path over what the set-up program recorded.
  char shownPath[MAX_PATH_BYTES] = {};
};

class AboutDialog : public KDialog {
 public:
  explicit AboutDialog(KObject* parentObject) : KDialog(parentObject, "DLG_ABOUT") {}
  BOOL OnInitDialog() override;
};

// WinHelp on the viewer's help file, the program's own path with ".hlp"
// (kova.hlp beside kova): HELP_INDEX with 0 for the contents, HELP_CONTEXT
// with a topic number. A missing file is not reported.
void ViewerHelp(HWND hwnd, UINT command, DWORD data);

// The commands 150, 151 and 106.
void RunViewerSettings(ViewerWindow& w);
void RunFilerSettings(ViewerWindow& w);
void RunAbout(ViewerWindow& w);
