// Dropped files: the drop block a host drop is turned into (layout in
// shell.h), its readers, and a drag of one file out of the program.
#include <algorithm>
#include <cstring>

#include "host.h"
#include "kernel/archive_files.h"
#include "shell.h"
#include "user/user_core.h"

namespace user {
namespace {

constexpr UINT kDropBlockFlags = GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr WORD kFileListOffset = sizeof(DROPFILES);

// The block's bytes while locked; null for a block too small to be one.
class DropBlock {
 public:
  explicit DropBlock(HDROP drop)
      : drop_(drop), size_(GlobalSize(drop)), bytes_(static_cast<const char*>(GlobalLock(drop))) {
    if (bytes_ != nullptr && size_ < sizeof(DROPFILES)) {
      GlobalUnlock(drop_);
      bytes_ = nullptr;
    }
  }
  ~DropBlock() {
    if (bytes_ != nullptr) GlobalUnlock(drop_);
  }
  DropBlock(const DropBlock&) = delete;
  DropBlock& operator=(const DropBlock&) = delete;

  bool valid() const { return bytes_ != nullptr; }
  DROPFILES header() const {
    DROPFILES h;
    std::memcpy(&h, bytes_, sizeof h);
    return h;
  }
  // Finds name index (or counts the names with kDragQueryCount); the last
  // name may be ended by the end of the block instead of a NUL.
  UINT Find(UINT index, const char** name, DWORD* length) const {
    DWORD pos = header().pFiles;
    if (pos < sizeof(DROPFILES)) return 0;
    UINT count = 0;
    while (pos < size_ && bytes_[pos] != 0 && count < kDragQueryCount) {
      const void* nul = std::memchr(bytes_ + pos, 0, size_ - pos);
      DWORD end = nul ? static_cast<DWORD>(static_cast<const char*>(nul) - bytes_) : size_;
      if (count == index) {
        *name = bytes_ + pos;
        *length = end - pos;
        return 1;
      }
      ++count;
      pos = end + 1;
    }
    return index == kDragQueryCount ? count : 0;
  }

 private:
  HDROP drop_;
  DWORD size_;
  const char* bytes_;
};

}  // namespace

HWND DropTargetOf(HWND hwnd) {
  for (Window* w = CheckWindow(hwnd); w != nullptr; w = GetWindow(w->parent)) {
    if (w->exStyle & WS_EX_ACCEPTFILES) return w->handle;
    if (!IsChildStyle(*w)) break;
  }
  return 0;
}

bool OnFilesDropped(HWND hwnd, POINT client, const std::vector<std::string>& hostPaths) {
  HWND target = DropTargetOf(hwnd);
  if (target == 0) return false;
  std::vector<std::string> names;
  uint64_t total = kFileListOffset + 1;
  for (const std::string& hostPath : hostPaths) {
    std::string name;
    if (!host::Cp932PathFromHost(hostPath, name) || name.empty() ||
        name.find('\0') != std::string::npos)
      continue;
    total += name.size() + 1;
    names.push_back(std::move(name));
  }
  if (names.empty() || total > kMaxGlobalBlockBytes) return false;

  DROPFILES header = {};
  header.pFiles = kFileListOffset;
  header.pt = client;
  ClientToScreen(hwnd, &header.pt);
  ScreenToClient(target, &header.pt);
  RECT rc;
  GetClientRect(target, &rc);
  header.fNC = header.pt.x < 0 || header.pt.y < 0 || header.pt.x >= rc.right ||
               header.pt.y >= rc.bottom;

  HGLOBAL block = GlobalAlloc(kDropBlockFlags, static_cast<DWORD>(total));
  char* out = static_cast<char*>(GlobalLock(block));
  if (out == nullptr) {
    if (block != 0) GlobalFree(block);
    return false;
  }
  std::memcpy(out, &header, sizeof header);
  char* at = out + kFileListOffset;
  for (const std::string& name : names) {
    std::memcpy(at, name.c_str(), name.size() + 1);
    at += name.size() + 1;
  }
  GlobalUnlock(block);
  if (!PostMessage(target, WM_DROPFILES, block, 0)) {
    GlobalFree(block);
    return false;
  }
  return true;
}

}  // namespace user

// DragQueryFile
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
  user::DropBlock block(drop);
  if (!block.valid()) return 0;
  const char* name = nullptr;
  DWORD length = 0;
  UINT found = block.Find(index, &name, &length);
  if (index == kDragQueryCount || found == 0) return found;
  if (buffer == nullptr) return static_cast<UINT>(std::min<DWORD>(length, 0xFFFF));
  if (size == 0) return 0;
  UINT copied = static_cast<UINT>(std::min<DWORD>(length, size - 1u));
  std::memcpy(buffer, name, copied);
  buffer[copied] = 0;
  return copied;
}

// DragQueryPoint
BOOL DragQueryPoint(HDROP drop, POINT* point) {
  user::DropBlock block(drop);
  if (!block.valid() || point == nullptr) return FALSE;
  DROPFILES header = block.header();
  *point = header.pt;
  return header.fNC == 0;
}

// DragFinish
void DragFinish(HDROP drop) { GlobalFree(drop); }

namespace {

// The real file a drag hands over: the file itself, or for a member of an
// archive a copy extracted into the user's cache folder.
bool DraggedHostPath(const char* path, std::string& hostPath) {
  archives::Location where;
  if (archives::Locate(path, where) && !where.member.empty())
    return archives::ExtractToCache(where, hostPath);
  return host::ResolvePath(path, hostPath);
}

}  // namespace

// DragFileOut
BOOL DragFileOut(HWND source, const char* path, HCURSOR refused, HCURSOR accepted) {
  std::string hostPath;
  if (path == nullptr || !DraggedHostPath(path, hostPath)) return FALSE;
  user::PictureView refusedView = {};
  user::PictureView acceptedView = {};
  if (refused != 0) user::CursorPicture(refused, &refusedView);
  if (accepted != 0) user::CursorPicture(accepted, &acceptedView);
  return user::TheDragHost().DragFile(source, hostPath, refusedView, acceptedView);
}
