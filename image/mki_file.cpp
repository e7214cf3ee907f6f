// MAKI01 files on disk: each is read into memory once and handed to the
// in-memory reader (mki_decoder.cpp).
#include <vector>

#include "large_buffer.h"
#include "mki_decoder.h"

int LoadMkiWithFacts(const char* path, HDC hdc, DibImage* image, PictureFacts* facts,
                     ImageError* error) {
  std::vector<BYTE> bytes;
  if (!ReadFileBytes(path, SIZE_MAX, &bytes, error)) return 0;
  DibImageTarget target{hdc, image, 0, false};
  if (!DecodeMkiBytes(bytes.data(), bytes.size(), facts, ToPixelTarget(&target), error)) {
    if (target.created) ReleaseDibImage(image);
    return 0;
  }
  return 1;
}
