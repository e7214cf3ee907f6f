// The save command and its dialog. The author and memo are edited in place
// in the viewer's identification text and comment, so a second save offers
// them again until another file is shown.
#include "save_dialog.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "brisa.h"
#include "failure_texts.h"
#include "host.h"
#include "kernel/file_replace.h"
#include "mag_encoder.h"
#include "messages.h"
#include "pi_decoder.h"
#include "pi_encoder.h"
#include "viewer_window.h"

namespace {

constexpr DialogItemResource kSaveItems[] = {
    LText("ﾌｧｲﾙ名", -1, 8, 9, 30, 10),
    EditText(kSaveFileNameEdit, 40, 7, 132, 12, ES_AUTOHSCROLL),  // keeps capitals
    LText("作者", -1, 8, 25, 30, 10),
    EditText(kSaveAuthorEdit, 40, 23, 90, 12),
    LText("メモ", -1, 8, 41, 30, 10),
    EditText(kSaveMemoEdit, 40, 39, 176, 12),
    PushButton(kSaveBrowseButton, "参照", 176, 6, 40, 14),
    PushButton(IDOK, "保存開始", 108, 78, 52, 14),
    DefPushButton(IDCANCEL, "ｷｬﾝｾﾙ", 164, 78, 52, 14),
    CheckBox(kSaveObjectImageCheck, "オブジェクトイメージ", 40, 56, 110, 10),
    LText("保存形式は拡張子(.mag, .pi)で指定します", -1, 8, 66, 208, 10),
};

constexpr char kBrowseTitle[] = "保存ファイル名";
constexpr char kBrowseFilter[] = "全ての形式\0*.mag;*.pi\0MAG(*.mag)\0*.mag\0Pi(*.pi)\0*.pi\0";
constexpr char kNoImage[] = "画像がロードされていません";
constexpr char kSaveFailed[] = "保存出来ませんでした";
constexpr char kArchiveNotWritable[] =
    "書庫の中には保存出来ません。書庫のあるフォルダーに保存してください";
constexpr char kFormatHint[] = "保存形式は拡張子(.mag, .pi)で指定します";
constexpr char kCannotCreate[] = "ファイルを作成出来ません";
constexpr char kReplaceQuestion[] = "同じ名前のファイルがあります。置き換えますか?";

enum SaveFormat { kNoFormat, kMagFormat, kPiFormat };

SaveFormat FormatOf(const char* fileName) {
  char ext[MAX_PATH_BYTES];
  MYMAKEPATH(ext, fileName, "", "", "", nullptr);
  if (lstrcmpi(ext, ".mag") == 0) return kMagFormat;
  if (lstrcmpi(ext, ".pi") == 0) return kPiFormat;
  return kNoFormat;
}

// Whether the save would replace a file: the one it creates, each
// component as given, never one that differs only in case. A file the save
// leaves alone (no write bit, or one the user may not write) is not asked
// about: the save refuses it and says why. (A member of an archive has no
// host path; the save refuses it later.)
bool WouldReplace(const char* fileName) {
  std::string target;
  struct stat st;
  if (host::ResolvePath(fileName, target, host::PathUse::kCreate))
    return stat(target.c_str(), &st) == 0 && !IsWriteProtected(target);
  HFILE existing = _lopen(fileName, OF_READ);
  if (existing == HFILE_ERROR) return false;
  _lclose(existing);
  return true;
}

// Whether a file named fileName may be written: yes when the save would
// create a new one (the writers keep a ".mag" or ".pi" name as it is typed),
// else when the user agrees to replace it.
bool MayReplace(HWND owner, const char* fileName) {
  const SaveFormat format = FormatOf(fileName);
  if (format == kNoFormat) return true;  // nothing is written
  if (!fileName[0] || !WouldReplace(fileName)) return true;
  const std::string question = std::string(Tr(kReplaceQuestion)) + "\n\n" + fileName;
  return MessageBox(owner, question.c_str(), kViewerTitle, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) ==
         IDYES;
}

// The author as the dialog shows it; empty when the text ends before it.
const char* AuthorOf(const char* idText) {
  int position = AuthorPosition(idText);
  return static_cast<int>(std::strlen(idText)) >= position ? idText + position : "";
}

// Writes the picture by the file name's extension, with what its own file
// said about itself; 0 with the reason in *why, or for another extension.
int WritePicture(ViewerWindow& w, const char* fileName, ImageError* why) {
  switch (FormatOf(fileName)) {
    case kMagFormat:
      return SaveMag(fileName, w.wingDC, &w.current, w.idText, w.comment, why, &w.ShownFacts());
    case kPiFormat: {
      const std::string text = PiCommentText(AuthorOf(w.idText), w.comment);
      const char* commentText = text.empty() ? nullptr : text.c_str();
      return SavePi(&commentText, w.current.bits, &w.current, fileName, why, &w.ShownFacts());
    }
    case kNoFormat:
      break;
  }
  return 0;
}

// A picture shown from an archive is proposed for the folder that holds
// the archive, under its own name.
void ProposeOutsideArchive(char* fileName) {
  char archive[MAX_PATH_BYTES], folder[MAX_PATH_BYTES];
  if (!ArchiveOfPath(fileName, archive)) return;
  MYMAKEPATH(folder, archive, nullptr, nullptr, "", "");
  MYMAKEPATH(fileName, fileName, nullptr, folder, nullptr, nullptr);
}

}  // namespace

extern const DialogResource kSaveDialogTemplate = {
    "DLG_SAVE", "MAGで保存", kDialogStyle, nullptr, 0, 0, 0, 224, 98, kSaveItems};

// A text that ends before the user name has its author there too.
int AuthorPosition(const char* idText) {
  bool blank = static_cast<int>(std::strlen(idText)) > kMagUserNameStart &&
               idText[kMagUserNameStart] == ' ';
  return blank ? kMagUserNameStart + 1 : kMagUserNameStart;
}

SaveDialog::SaveDialog(KObject* parentObject, char* name, char* id, char* text)
    : KDialog(parentObject, "DLG_SAVE"), fileName(name), idText(id), comment(text) {}

BOOL SaveDialog::OnInitDialog() {
  PointAtControl(IDCANCEL);
  // Typing stops where reading back would cut the text.
  SendItemMessage(kSaveFileNameEdit, EM_LIMITTEXT, MAX_PATH_BYTES - 1, 0);
  SendItemMessage(kSaveAuthorEdit, EM_LIMITTEXT, kSaveAuthorBytes - 1, 0);
  SendItemMessage(kSaveMemoEdit, EM_LIMITTEXT, kSaveMemoBytes - 1, 0);
  SetDlgItemText(hwnd, kSaveFileNameEdit, fileName);
  SetDlgItemText(hwnd, kSaveAuthorEdit, AuthorOf(idText));
  SetDlgItemText(hwnd, kSaveMemoEdit, comment);
  return FALSE;
}

// A name that names an existing file asks first (unless the browse named
// it and asked already); No leaves the dialog open with nothing taken.
void SaveDialog::OnOK(WORD, LONG) {
  char typed[MAX_PATH_BYTES];
  GetDlgItemText(hwnd, kSaveFileNameEdit, typed, MAX_PATH_BYTES);
  if (lstrcmp(typed, agreed) != 0 && !MayReplace(hwnd, typed)) return;
  lstrcpy(fileName, typed);
  // A text that ends before the user-name field is filled with blanks up
  // to it, so that the typed author stays part of it.
  int position = AuthorPosition(idText);
  for (int i = 0; i < position; ++i)
    if (!idText[i]) idText[i] = ' ';
  GetDlgItemText(hwnd, kSaveAuthorEdit, idText + position, kSaveAuthorBytes);
  GetDlgItemText(hwnd, kSaveMemoEdit, comment, kSaveMemoBytes);
  CloseDialog(IDOK);
}

void SaveDialog::OnCommand(WORD id, LONG) {
  if (id == kSaveBrowseButton)
    Browse();
  else if (id == kSaveObjectImageCheck)
    CheckDlgButton(hwnd, id, SendItemMessage(id, BM_GETCHECK, 0, 0) ? 0 : 1);
}

// The save-file dialog starting from the file name the command began with.
// It may name a file that does not exist yet, so "file must exist" is left
// out of the library's usual flags.
void SaveDialog::Browse() {
  char start[MAX_PATH_BYTES];
  std::strcpy(start, fileName);
  OPENFILENAME ofn;
  MYSETOPENFILENAME(ofn, hwnd, kBrowseTitle, start, kBrowseFilter);
  ofn.Flags &= ~OFN_FILEMUSTEXIST;
  if (GetSaveFileName(&ofn)) {
    if (!MayReplace(hwnd, ofn.lpstrFile)) return;
    std::strcpy(fileName, ofn.lpstrFile);
    lstrcpy(agreed, fileName);
    SetDlgItemText(hwnd, kSaveFileNameEdit, fileName);
    return;
  }
  if (DWORD error = CommDlgExtendedError()) {
    char text[kFormatBufferBytes];
    wsprintf(text, Tr("GetSaveFileName でエラー #%ld が発生しました"), static_cast<int32_t>(error));
    MessageBox(hwnd, text, Tr("警告"), MB_ICONHAND);
  }
}

void SaveImage(ViewerWindow& w) {
  if (!w.HasImage()) {
    w.Message(kNoImage);
    return;
  }
  char fileName[MAX_PATH_BYTES];
  std::strcpy(fileName, w.path);
  ProposeOutsideArchive(fileName);
  SaveDialog* dialog = new SaveDialog(&w, fileName, w.idText, w.comment);
  int result = dialog->Execute();
  delete dialog;
  if (result != IDOK) return;
  char archive[MAX_PATH_BYTES];
  if (ArchiveOfPath(fileName, archive)) {
    w.Message(kArchiveNotWritable);
    return;
  }

  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  ImageError why = ImageError::kNone;
  const int saved = WritePicture(w, fileName, &why);
  SetCursor(cursor);
  if (saved) return;
  const char* reason = FormatOf(fileName) == kNoFormat      ? Tr(kFormatHint)
                       : why == ImageError::kCannotOpen ? Tr(kCannotCreate)
                                                        : ImageErrorReason(why);
  w.Message((std::string(Tr(kSaveFailed)) + "\n" + reason).c_str());
}
