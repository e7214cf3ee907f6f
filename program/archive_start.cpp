#include "archive_start.h"

#include "platform.h"

int FirstPictureInArchive(const char* path, char* out) {
  ffblk found;
  for (int r = findmembers(path, &found); r == 0; r = findnext(&found)) {
    const char* dot = nullptr;
    for (const char* p = found.ff_name; *p; p = AnsiNext(p))
      if (*p == '.') dot = p;
    if (!dot || (lstrcmpi(dot, ".mag") != 0 && lstrcmpi(dot, ".pi") != 0 &&
                 lstrcmpi(dot, ".bmp") != 0))
      continue;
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
