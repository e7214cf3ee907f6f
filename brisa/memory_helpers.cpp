// Global-memory pairs (handle and locked address), BMP file loading and
// small arithmetic helpers.
#include <algorithm>
#include <cstring>
#include <utility>

#include "brisa.h"

int MYGLOBALALLOCLOCK(HGLOBAL& h, void*& p, DWORD size) {
  h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!h) return 0;
  p = GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    h = 0;
    return 0;
  }
  return 1;
}

// On failure the old block is freed and both variables are cleared, so that
// nothing is left that the caller could no longer reach.
int MYGLOBALUNLOCKREALLOCLOCK(HGLOBAL& h, void*& p, DWORD size) {
  GlobalUnlock(h);
  HGLOBAL grown = GlobalReAlloc(h, size, GMEM_ZEROINIT);
  if (!grown) {
    GlobalFree(h);
    h = 0;
    p = nullptr;
    return 0;
  }
  h = grown;
  p = GlobalLock(h);
  return p ? 1 : 0;
}

void MYGLOBALUNLOCKFREE(HGLOBAL& h) {
  GlobalUnlock(h);
  GlobalFree(h);
  h = 0;
}

void MYHUGEMEMCPY(void* dst, const void* src, DWORD count) { std::memmove(dst, src, count); }

// The block is as large as the larger of what the file header claims and
// what the file holds (writers that leave bfSize 0 are common); a file
// shorter than its claim leaves the tail zero.
HGLOBAL MYOPENDIBFILE(const char* path) {
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return 0;
  BITMAPFILEHEADER header;
  LONG fileLength = _llseek(file, 0, 2);
  _llseek(file, 0, 0);
  if (_lread(file, &header, sizeof header) != sizeof header || header.bfType != kBitmapFileType ||
      fileLength < static_cast<LONG>(sizeof header)) {
    _lclose(file);
    return 0;
  }
  DWORD claimed = header.bfSize;  // a packed field: copied before use
  DWORD size = std::max(claimed, static_cast<DWORD>(fileLength)) - sizeof header;
  HGLOBAL h = 0;
  void* p = nullptr;
  if (!MYGLOBALALLOCLOCK(h, p, size)) {
    _lclose(file);
    return 0;
  }
  LONG wanted = std::min<LONG>(static_cast<LONG>(size), fileLength - static_cast<LONG>(sizeof header));
  LONG got = _hread(file, p, wanted);
  _lclose(file);
  if (got != wanted) {
    MYGLOBALUNLOCKFREE(h);
    return 0;
  }
  GlobalUnlock(h);
  return h;
}

int MYPOW(int base, int exponent) {
  int16_t result = 1;
  for (int i = 0; i < exponent && result != 0; ++i) result = static_cast<int16_t>(result * base);
  return result;
}

void MYREGULATERECT(RECT* rect) {
  if (rect->right < rect->left) std::swap(rect->left, rect->right);
  if (rect->top > rect->bottom) std::swap(rect->top, rect->bottom);
}
