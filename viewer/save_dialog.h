// Saving the shown picture as a MAG or a Pi file through the save dialog
// "DLG_SAVE": file name, author and memo, the format chosen by the file
// name's extension.
#pragma once

#include "dialogs.h"
#include "framework.h"

class ViewerWindow;

extern const DialogResource kSaveDialogTemplate;

// Control ids of "DLG_SAVE".
constexpr int kSaveFileNameEdit = 108;
constexpr int kSaveAuthorEdit = 109;
constexpr int kSaveMemoEdit = 110;
constexpr int kSaveBrowseButton = 111;
constexpr int kSaveObjectImageCheck = 112;

// Bytes the author and the memo are read back with, the NUL included.
constexpr int kSaveAuthorBytes = 18;
constexpr int kSaveMemoBytes = 448;

// Where the author starts in an identification text: its user-name field at
// 12, or 13 when the name is stored with a leading blank.
int AuthorPosition(const char* idText);

// Edits the file name (MAX_PATH_BYTES), and the author and memo in place in
// the viewer's idText and comment; they are written back only on OK.
class SaveDialog : public KDialog {
 public:
  SaveDialog(KObject* parent, char* fileName, char* idText, char* comment);

  BOOL OnInitDialog() override;
  void OnOK(WORD id, LONG lParam) override;
  void OnCommand(WORD id, LONG lParam) override;

  char* fileName;
  char* idText;
  char* comment;

 private:
  void Browse();

  char agreed[MAX_PATH_BYTES] = {};  // the name the browse chose and may replace
};

// Command 102: asks for the name, author and memo and writes w.current as
// MAG (".mag") or Pi (".pi"), keeping what its file said about itself
// (display place, 200-line mode, Pi mode and aspect); replacing a file asks
// first. Any other extension, or a writer's failure, shows
// "保存出来ませんでした" with the reason. A picture from an archive is proposed
// for the folder holding the archive; a name inside an archive is refused
// with a message saying so. What is shown does not change.
void SaveImage(ViewerWindow& w);
