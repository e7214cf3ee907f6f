// Packed DIBs (BMP file contents, the clipboard's CF_DIB) to and from
// DibImage; the format and its decoding are in bmp_decoder.cpp.
#include "dib_exchange.h"

#include <cstring>

#include "bmp_decoder.h"
#include "brisa.h"
#include "large_buffer.h"

namespace {

constexpr BYTE kUnusedColourByte = 0xE0;  // entries beyond the table: light grey

}  // namespace

int DibImageFromPackedDib(HGLOBAL dib, HDC hdc, DibImage* image, ImageError* error) {
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(dib));
  if (!p) return Fail(error, ImageError::kNotBmp);
  PictureFacts facts;
  DibImageTarget target{hdc, image, kUnusedColourByte, false};
  int ok = DecodePackedDib(p, GlobalSize(dib), &facts, ToPixelTarget(&target), error);
  GlobalUnlock(dib);
  if (!ok) {
    if (target.created) ReleaseDibImage(image);
    return 0;
  }
  image->header.biClrUsed = 256;
  bool high = HIWORD(CountColors(image->bits, image->height, image->width, image->stride)) != 0;
  image->header.biClrImportant = high ? 256 : 16;
  return 1;
}

int LoadBmpFile(const char* path, HDC hdc, DibImage* image, ImageError* error) {
  HGLOBAL h = MYOPENDIBFILE(path);
  if (!h) {
    HFILE probe = _lopen(path, OF_READ);
    if (probe == HFILE_ERROR) return Fail(error, ImageError::kCannotOpen);
    _lclose(probe);
    return Fail(error, ImageError::kNotBmp);
  }
  int r = DibImageFromPackedDib(h, hdc, image, error);
  MYGLOBALUNLOCKFREE(h);
  return r;
}

HGLOBAL BuildClipboardDib(const DibImage* image, int left, int top, int right, int bottom) {
  if (!image->bitmap || left < 0 || top < 0 || right < left || bottom < top ||
      right >= image->width || bottom >= image->height)
    return 0;
  int w = right - left + 1;
  int h = bottom - top + 1;
  size_t rowBytes = RoundRowBytes(static_cast<uint16_t>(w));
  constexpr size_t kInfoBytes = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
  HGLOBAL block = 0;
  void* p = nullptr;
  if (!MYGLOBALALLOCLOCK(block, p, static_cast<DWORD>(rowBytes * h + kInfoBytes))) return 0;
  BYTE* out = static_cast<BYTE*>(p);
  std::memcpy(out, &image->header, kInfoBytes);
  BITMAPINFOHEADER header;
  std::memcpy(&header, out, sizeof header);
  header.biWidth = w;
  header.biHeight = h;
  std::memcpy(out, &header, sizeof header);
  out += kInfoBytes;
  for (int y = bottom; y >= top; --y, out += rowBytes)
    CopyToTiled(out, image->bits + static_cast<size_t>(y) * image->stride + left, w);
  GlobalUnlock(block);
  return block;
}
