// What the dialog manager asks of the host: the desktop's message box and its
// file and colour dialogs. Each call is modal and returns when the user is
// done; the host keeps the program's own queue running meanwhile.
//
// Until a host is installed the null host runs: it records every message
// box and answers IDOK, and cancels the file and colour dialogs. Tests
// install their own host to answer the dialogs.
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
};

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // Texts are CP932. Returns the button chosen (IDOK).
  virtual int MessageBox(HWND owner, const char* text, const char* caption, UINT style) = 0;
  // true with the chosen full path (CP932) in *path; false on cancel.
  virtual bool ChooseFile(const FileRequest& request, std::string* path) = 0;
  // true with the chosen colour in *color; custom holds 16 colours, shown
  // and taken back.
  virtual bool ChooseColor(HWND owner, COLORREF* color, COLORREF* custom, bool fullOpen) = 0;
};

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
  int MessageBox(HWND owner, const char* text, const char* caption, UINT style) override;
  bool ChooseFile(const FileRequest& request, std::string* path) override;
  bool ChooseColor(HWND owner, COLORREF* color, COLORREF* custom, bool fullOpen) override;

  std::vector<Box> boxes;
};
NullDialogHost& TheNullDialogHost();

}  // namespace user
