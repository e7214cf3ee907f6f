#include "archive_start.h"

#include <cstring>

#include "picture_types.h"
#include "platform.h"

namespace {

// The archive layer's reasons and what the programs say for them (in the
// user's language); a reason
// not listed (a library's own words) is shown as it is. A reason that ends
// in a name or a number is matched by its start and keeps its end.
struct Reason {
  const char* kernel;
  const char* shown;
};
constexpr Reason kReasons[] = {
    {"CRC error in member", "データが壊れています (CRC が合いません)"},
    {"truncated archive", "書庫が途中で切れています"},
    {"truncated member", "書庫の中のファイルが途中で切れています"},
    {"damaged header", "書庫のヘッダが壊れています"},
    {"damaged member", "書庫の中のファイルが壊れています"},
    {"damaged archive", "書庫が壊れています"},
    {"damaged ZIP directory", "書庫の目録が壊れています"},
    {"no ZIP directory at the end of the archive", "書庫の目録がありません"},
    {"not a readable archive", "読める書庫ではありません"},
    {"cannot open the archive", "書庫を開けません"},
    {"the archive changed", "書庫が書き換えられました"},
    {"no such member in the archive", "書庫にそのファイルはありません"},
    {"more than 5000 members", "書庫のファイルが 5000 を超えています"},
    {"member larger than 64 MB", "書庫の中のファイルが 64 MB を超えています"},
    {"unsupported compression method ", "扱えない圧縮方式です: "},
};
constexpr char kNoPicture[] = "書庫に画像がありません";

}  // namespace

int FirstPictureInArchive(const char* path, char* out) {
  ffblk found;
  for (int r = findmembers(path, &found); r == 0; r = findnext(&found)) {
    if (PictureTypeOf(found.ff_name) < 0) continue;
    int length = lstrlen(path);
    if (length + 1 + lstrlen(found.ff_name) >= MAX_PATH_BYTES) return 0;
    char picture[MAX_PATH_BYTES];
    lstrcpy(picture, path);
    if (length == 0 || picture[length - 1] != '/') lstrcat(picture, "/");
    lstrcat(picture, found.ff_name);
    lstrcpy(out, picture);
    return 1;
  }
  return 0;
}

int ArchiveTrouble(const char* path, char* out) {
  char reason[kArchiveTroubleBytes];
  char first[MAX_PATH_BYTES];
  if (!ArchiveProblem(path, reason, sizeof reason)) {
    // An archive itself that reads: trouble only when it holds no picture.
    if (ArchiveOfPath(path, nullptr) != lstrlen(path) || FirstPictureInArchive(path, first))
      return 0;
    lstrcpy(out, Tr(kNoPicture));
    return 1;
  }
  for (const Reason& r : kReasons) {
    size_t length = std::strlen(r.kernel);
    bool prefix = r.kernel[length - 1] == ' ';
    if (prefix ? std::strncmp(reason, r.kernel, length) == 0 : std::strcmp(reason, r.kernel) == 0) {
      wsprintf(out, "%s%s", Tr(r.shown), prefix ? reason + length : "");
      return 1;
    }
  }
  lstrcpy(out, reason);
  return 1;
}
