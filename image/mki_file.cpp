// MAKI01 files on disk: each is read into memory once and handed to the
// in-memory reader (mki_decoder.cpp).
#include <cstring>
#include <vector>

#include "large_buffer.h"
#include "mki_decoder.h"

int ReadMkiHeader(const char* path, MkiHeader* header, char idText[kMkiIdBytes + 1]) {
  std::vector<BYTE> bytes;
  // A successful scan means at least 96 bytes are loaded, so the 32-byte search and copy below
  // stay inside the buffer.
  if (!ReadFileBytes(path, kMkiFlagAOffset, &bytes, nullptr) ||
      !ScanMkiHeader(bytes.data(), bytes.size(), header))
    return 0;
  const void* end = std::memchr(bytes.data(), 0x1A, kMkiIdBytes);
  // A mark at offset 20 gives n = 20; with none, n = 32 and the final 0 takes the array's last
  // byte.
  const size_t n = end ? static_cast<size_t>(static_cast<const BYTE*>(end) - bytes.data()) : kMkiIdBytes;
  std::memcpy(idText, bytes.data(), n);
  idText[n] = 0;
  return 1;
}

int LoadMkiWithFacts(const char* path, HDC hdc, DibImage* image, PictureFacts* facts,
                     ImageError* error) {
  std::vector<BYTE> bytes;
  // No length cap: the decoder compares the byte count with the sum of the stream sizes.
  if (!ReadFileBytes(path, SIZE_MAX, &bytes, error)) return 0;
  DibImageTarget target{hdc, image, 0, false};
  if (!DecodeMkiBytes(bytes.data(), bytes.size(), facts, ToPixelTarget(&target), error)) {
    // Header and size errors come before the decoder asks for rows, when created is still false
    // and image must not be released.
    if (target.created) ReleaseDibImage(image);
    return 0;
  }
  return 1;
}
