#include "picture_types.h"

#include <cstring>

#include "brisa.h"

namespace {

// The last part of path, after its last separator ('/' and '\' are never
// the second byte of a double-byte character).
const char* LastPart(const char* path) {
  const char* part = path;
  for (const char* p = path; *p; p = AnsiNext(p))
    if (*p == '/' || *p == '\\') part = p + 1;
  return part;
}

}  // namespace

int PictureTypeOf(const char* name) {
  char ext[MAX_PATH_BYTES];
  MYMAKEPATH(ext, name, "", "", "", nullptr);
  for (int type = 0; type < kPictureTypeCount; ++type)
    if (lstrcmpi(ext, kPictureTypes[type].extension) == 0) return type;
  return -1;
}

int PatternType(const char* pattern) {
  const char* part = LastPart(pattern);
  if (lstrcmpi(part, kAllPicturesPattern) == 0) return kAllPictureTypes;
  return part[0] == '*' && part[1] == '.' ? PictureTypeOf(part) : -1;
}

void TypePattern(char* out, const char* path, int type) {
  if (type == kAllPictureTypes)
    MYMAKEPATH(out, path, nullptr, nullptr, kAllPicturesPattern, "");
  else
    MYMAKEPATH(out, path, nullptr, nullptr, "*", kPictureTypes[type].extension);
}

bool FindPictures(const char* pattern, const std::function<bool(const char* name)>& add) {
  // Every kind: the folder is listed once and its pictures kept.
  const bool all = PatternType(pattern) == kAllPictureTypes;
  char search[MAX_PATH_BYTES];
  if (all)
    MYMAKEPATH(search, pattern, nullptr, nullptr, "*", "");
  else
    lstrcpyn(search, pattern, MAX_PATH_BYTES);
  if (search[0] == 0) return true;
  ffblk found;
  for (int r = findfirst(search, &found, 0); r == 0; r = findnext(&found))
    if ((!all || PictureTypeOf(found.ff_name) >= 0) && !add(found.ff_name)) return false;
  return true;
}
