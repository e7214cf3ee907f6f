// BMP files on disk: the file is read whole into a global block and
// decoded as the packed DIB it holds (dib_exchange.cpp).
#include "bmp_decoder.h"
#include "brisa.h"
#include "dib_exchange.h"
#include "large_buffer.h"

int LoadBmpFile(const char* path, HDC hdc, DibImage* image, ImageError* error) {
  HGLOBAL h = MYOPENDIBFILE(path);
  if (!h) {
    HFILE probe = _lopen(path, OF_READ);
    if (probe == HFILE_ERROR) return Fail(error, ImageError::kCannotOpen);
    bool readable = FileLength(probe) >= 0;
    _lclose(probe);
    return Fail(error, readable ? ImageError::kNotBmp : ImageError::kTooLarge);
  }
  int r = DibImageFromPackedDib(h, hdc, image, error);
  MYGLOBALUNLOCKFREE(h);
  return r;
}
