// Message boxes and the common file and colour dialogs: the calls check and
// translate their structures, the dialogs section of the desktop (desktop.h) shows them.
#include <cstring>

#include "dialogs.h"
#include "messages.h"
#include "user/user_core.h"

namespace user {
namespace {

// Shared by the file and colour dialogs and read back by CommDlgExtendedError. Both reset it to 0
// on entry, so a FALSE result with 0 here means the host returned without a choice, not that a
// check failed.
DWORD& LastError() {
  static DWORD error = 0;
  return error;
}

constexpr DWORD kOpenFileNameSize = sizeof(OPENFILENAME);
constexpr DWORD kChooseColorSize = sizeof(CHOOSECOLOR);
constexpr int kCustomColors = 16;

// "description\0pattern\0...\0\0" as pairs; an odd description at the end
// is ignored.
std::vector<FileFilter> ParseFilter(const char* filter) {
  std::vector<FileFilter> pairs;
  while (filter && *filter) {
    const char* pattern = filter + std::strlen(filter) + 1;
    // For "Images\0\0" the pattern starts on the closing zero. Stopping here keeps the step below
    // from running past the end of the list.
    if (!*pattern) break;
    pairs.push_back({Tr(filter), pattern});  // the description in the user's language
    // Lands on the next description or on the closing zero, which ends the loop: in
    // "Images\0*.bmp\0\0" the pattern is at 7 and the next position is 7 + 5 + 1 = 13.
    filter = pattern + std::strlen(pattern) + 1;
  }
  return pairs;
}

// The offset of the name after the last "/" or "\" (not a trail byte) and
// of its extension, after the dot (the end when there is none).
void NameOffsets(const std::string& path, size_t* name, size_t* ext) {
  *name = 0;
  // The scan goes by characters because a CP932 trail byte can be 0x5C, the same value as a
  // backslash. Skipping both bytes of a pair keeps such a character from splitting the name.
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (path[i] == '/' || path[i] == '\\') *name = i + 1;
  }
  // No CP932 trail byte has the value of a dot, so a plain byte search works. A dot in a directory
  // does not count: in "C:\a.b\pic" the name starts at 7, the dot is at 4, and the extension
  // offset becomes the length, 10.
  size_t dot = path.rfind('.');
  *ext = dot != std::string::npos && dot >= *name ? dot + 1 : path.size();
}

// Disables the owner (and cancels the active window's modes) while a host
// dialog runs.
class ModalScope {
 public:
  explicit ModalScope(HWND owner) : owner_(IsWindow(owner) ? owner : 0) {
    if (HWND active = GetActiveWindow()) SendCancelMode(active);
    // Remembers whether this scope did the disabling, so an owner that was already disabled, as by
    // an outer dialog, stays disabled afterwards.
    enabled_ = owner_ && IsWindowEnabled(owner_);
    if (enabled_) EnableWindow(owner_, FALSE);
  }
  ~ModalScope() {
    // Messages still run while the host dialog is up, so the owner may have been destroyed by now.
    if (enabled_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  HWND owner_;
  bool enabled_ = false;
};

// Checks the structure, copies it into a FileRequest, lets the host ask, then writes the path and
// its offsets back. The caller's buffers stay untouched on every FALSE return.
BOOL RunFileDialog(OPENFILENAME* ofn, bool save) {
  LastError() = 0;
  if (!ofn || ofn->lStructSize != kOpenFileNameSize) {
    LastError() = CDERR_STRUCTSIZE;
    return FALSE;
  }
  // lpstrFile is both the initial name and the place for the result, so the call cannot do without
  // it.
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    LastError() = CDERR_INITIALIZATION;
    return FALSE;
  }
  FileRequest request;
  request.owner = ofn->hwndOwner;
  request.save = save;
  request.title = ofn->lpstrTitle ? Tr(ofn->lpstrTitle) : "";
  request.filters = ParseFilter(ofn->lpstrFilter);
  // nFilterIndex counts from 1 and the request from 0, so 3 becomes 2. Zero, or an index past the
  // parsed pairs, selects the first filter.
  request.filterIndex = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
  if (request.filterIndex >= static_cast<int>(request.filters.size())) request.filterIndex = 0;
  request.initialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
  // The length is bounded by nMaxFile, so a buffer without a terminator is not read past its end.
  request.fileName.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  request.fileMustExist = !save && (ofn->Flags & OFN_FILEMUSTEXIST);
  request.pathMustExist = (ofn->Flags & OFN_PATHMUSTEXIST) != 0;
  request.hideReadOnly = (ofn->Flags & OFN_HIDEREADONLY) != 0;
  request.overwritePrompt = save && (ofn->Flags & OFN_OVERWRITEPROMPT);

  std::string path;
  bool chosen;
  {
    // The inner block ends the modal scope as soon as the host returns, so the owner is enabled
    // again before the result is worked on.
    ModalScope modal(ofn->hwndOwner);
    chosen = TheDialogHost().ChooseFile(request, &path);
  }
  if (!chosen) return FALSE;
  size_t name, ext;
  NameOffsets(path, &name, &ext);
  const char* defExt = ofn->lpstrDefExt;
  // The default extension is added only to a real name without one, and not when it holds
  // wildcards. With "bmp", "C:\pic" becomes "C:\pic.bmp"; the offsets are then taken again, and
  // the extension's moves from 6 to 7.
  if (ext == path.size() && defExt && *defExt && !std::strpbrk(defExt, "*?") && name < path.size()) {
    path += '.';
    path += defExt;
    NameOffsets(path, &name, &ext);
  }
  // The terminator needs a byte too, and the check comes after the extension is added because that
  // lengthens the path.
  if (path.size() + 1 > ofn->nMaxFile) {
    LastError() = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  ofn->nFileOffset = static_cast<WORD>(name);
  ofn->nFileExtension = static_cast<WORD>(ext);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    // Unlike the full path, a title that is too long is cut to fit and does not fail the call.
    size_t n = std::min<size_t>(path.size() - name, ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, path.c_str() + name, n);
    ofn->lpstrFileTitle[n] = 0;
  }
  return TRUE;
}

}  // namespace

}  // namespace user

using namespace user;

// MessageBox
int MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
  // Lives until the function returns, so the owner stays disabled for as long as the host shows
  // the box.
  ModalScope modal(owner);
  NoteShownText("box title", caption ? caption : "");
  NoteShownText("box", text ? text : "");
  return TheDialogHost().MessageBox(IsWindow(owner) ? owner : 0, text ? text : "",
                                    caption ? caption : "", style);
}

// GetOpenFileName
BOOL GetOpenFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, false); }

// GetSaveFileName
BOOL GetSaveFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, true); }

// CommDlgExtendedError
DWORD CommDlgExtendedError() { return LastError(); }

// ChooseColor
BOOL ChooseColor(CHOOSECOLOR* cc) {
  LastError() = 0;
  if (!cc || cc->lStructSize != kChooseColorSize) {
    LastError() = CDERR_STRUCTSIZE;
    return FALSE;
  }
  // The host reads and writes 16 colours, so a caller without a palette gets this temporary one,
  // and changes to it are dropped on return.
  COLORREF white[kCustomColors];
  std::fill(std::begin(white), std::end(white), RGB(255, 255, 255));
  COLORREF* custom = cc->lpCustColors ? cc->lpCustColors : white;
  COLORREF color = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : RGB(0, 0, 0);
  ModalScope modal(cc->hwndOwner);
  if (!TheDialogHost().ChooseColor(cc->hwndOwner, &color, custom, (cc->Flags & CC_FULLOPEN) != 0))
    return FALSE;
  cc->rgbResult = color;
  return TRUE;
}
