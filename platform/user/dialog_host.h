// What the dialog manager asks of the host: dialog controls as the host's
// own widgets, the desktop's message box and its file and colour dialogs.
// The dialogs are modal and return when the user is done; the host keeps
// the program's own queue running meanwhile.
//
// A control is a child window of the dialog (its native window made by the
// driver); the host may put a widget of its own into it, which then takes
// the control's mouse and typing and reports back through the entry points
// below. The core keeps every control's text and check state and tells the
// host when they change.
//
// Until a host is installed the null host runs: controls stay records (the
// core's own controls take mouse and key messages), every message box is
// recorded and answered with its default button, and the file and colour dialogs are
// cancelled. Tests install their own host to answer the dialogs.
#pragma once

#include <string>
#include <vector>

#include "dialogs.h"

namespace user {

struct FileFilter {
  std::string description;  // CP932
  std::string patterns;     // "*.mag;*.pi"
};

// What a file dialog is asked to show. Texts and paths are CP932.
struct FileRequest {
  HWND owner;
  bool save;
  std::string title;
  std::vector<FileFilter> filters;
  int filterIndex;  // 0-based index into filters
  std::string initialDir;
  std::string fileName;  // the initial name
  bool fileMustExist;
  bool pathMustExist;
  bool hideReadOnly;
  bool overwritePrompt;  // a save dialog asks before it names an existing file
};

enum class ControlKind { kPushButton, kCheckBox, kRadioButton, kGroupBox, kEdit, kLabel, kIcon };

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // The control's widget inside its native window; style is its WS_ and
  // BS_/ES_/SS_ style, text CP932 (an icon: the icon's resource name), font
  // the template's (0: the system font).
  virtual void CreateControl(HWND control, ControlKind kind, DWORD style, const char* text,
                             HFONT font) = 0;
  virtual void SetControlText(HWND control, const char* text) = 0;
  virtual void SetControlCheck(HWND control, bool checked) = 0;
  // The core's focus moved to the control.
  virtual void FocusControl(HWND control) = 0;
  // Texts are CP932. Returns the button chosen (IDOK, IDYES, IDNO).
  virtual int MessageBox(HWND owner, const char* text, const char* caption, UINT style) = 0;
  // true with the chosen full path (CP932) in *path; false on cancel.
  virtual bool ChooseFile(const FileRequest& request, std::string* path) = 0;
  // true with the chosen colour in *color; custom holds 16 colours, shown
  // and taken back.
  virtual bool ChooseColor(HWND owner, COLORREF* color, COLORREF* custom, bool fullOpen) = 0;
};

// ---- Entry points the host calls (host -> core) ----
// The user clicked a button's widget: automatic boxes change, the dialog
// gets BN_CLICKED. A plain box's widget must show the core's state again.
void OnControlClicked(HWND control);
// The user changed an edit's text (CP932): the core keeps it (lower-cased
// for ES_LOWERCASE; the host shows what the core kept) and sends EN_CHANGE.
void OnControlTextEdited(HWND control, const char* text);
// The control's widget took the keyboard focus.
void OnControlFocused(HWND control);

// The host does not own it; null: the null host.
void InstallDialogHost(DialogHost* host);
DialogHost& TheDialogHost();

// The null host: every message box in order; file and colour dialogs cancelled.
class NullDialogHost : public DialogHost {
 public:
  struct Box {
    HWND owner;
    std::string text, caption;
    UINT style;
  };
  void CreateControl(HWND, ControlKind, DWORD, const char*, HFONT) override {}
  void SetControlText(HWND, const char*) override {}
  void SetControlCheck(HWND, bool) override {}
  void FocusControl(HWND) override {}
  int MessageBox(HWND owner, const char* text, const char* caption, UINT style) override;
  bool ChooseFile(const FileRequest& request, std::string* path) override;
  bool ChooseColor(HWND owner, COLORREF* color, COLORREF* custom, bool fullOpen) override;

  std::vector<Box> boxes;
};
NullDialogHost& TheNullDialogHost();

}  // namespace user
