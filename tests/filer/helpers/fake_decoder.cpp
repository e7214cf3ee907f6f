// A decoder plug-in for the filer's tests. Its pictures are one text line,
//
//   FAKE <width> <height> <delivery>
//
// and their pixels a formula of x and y (FakePixel below, which the tests
// repeat). delivery says how the pixels are handed over:
//   whole       one call, top to bottom
//   bands       bands of 16 rows, the bottom band first
//   tiles       the same bands, each as a right and then a left half
//   wild        calls a careless plug-in might make: bands reaching past
//               every edge, bands wholly outside with huge sizes, empty
//               ones, rows stored bottom-up (a negative stride), and the
//               picture twice
//   failsize    the size request fails
//   faildecode  the decode fails after half of the picture was delivered
// Anything else is not a picture of this plug-in: both commands fail.
#include <cstdio>
#include <cstring>
#include <vector>

#include "image_decode.h"

namespace {

constexpr int kBandRows = 16;

struct Picture {
  int width = 0, height = 0;
  char delivery[16] = {};
};

// The path is CP932, as the filer composes it from the names on disk.
bool ReadPicture(const char* path, Picture* p) {
  HFILE f = _lopen(path, OF_READ);
  if (f == HFILE_ERROR) return false;
  char text[64] = {};
  _lread(f, text, sizeof text - 1);
  _lclose(f);
  int read = std::sscanf(text, "FAKE %d %d %15s", &p->width, &p->height, p->delivery);
  return read == 3 && p->width > 0 && p->height > 0 && p->width <= 4096 && p->height <= 4096;
}

void FakePixel(int x, int y, unsigned char* bgr) {
  bgr[0] = static_cast<unsigned char>(x * 5 + y * 3);
  bgr[1] = static_cast<unsigned char>(x * y);
  bgr[2] = static_cast<unsigned char>(x ^ y);
}

// Rows top..top+lines-1, columns left..left+width-1, with a stride a little
// wider than the rows so that the filer must use it.
void Deliver(PutProc put, int left, int top, int width, int lines) {
  int stride = width * 3 + 5;
  std::vector<char> band(static_cast<size_t>(stride) * lines);
  for (int k = 0; k < lines; ++k)
    for (int i = 0; i < width; ++i)
      FakePixel(left + i, top + k, reinterpret_cast<unsigned char*>(&band[k * stride + i * 3]));
  put(left, top, width, lines, stride, band.data());
}

// Rows stored bottom-up: data points at row 0, the last in memory.
void DeliverBottomUp(PutProc put, int width, int height) {
  int stride = width * 3;
  std::vector<char> rows(static_cast<size_t>(stride) * height);
  for (int k = 0; k < height; ++k)
    for (int i = 0; i < width; ++i)
      FakePixel(i, k, reinterpret_cast<unsigned char*>(&rows[(height - 1 - k) * stride + i * 3]));
  put(0, 0, width, height, -stride, rows.data() + static_cast<size_t>(height - 1) * stride);
}

void DeliverWildly(PutProc put, int width, int height) {
  Deliver(put, -8, -4, width + 16, height + 8);
  char pixel[3] = {};
  constexpr int kHuge = 0x7FFFFFFF;
  put(0, height, kHuge, kHuge, 3, pixel);      // below the picture
  put(-kHuge, 0, kHuge - 1, kHuge, 3, pixel);  // left of it
  put(width, -kHuge, kHuge, kHuge, 3, pixel);  // right of it
  put(kHuge - 1, kHuge - 1, kHuge, kHuge, 3, pixel);
  put(0, -kHuge - 1, kHuge, kHuge, 3, pixel);  // above it
  put(0, 0, 0, height, 3, pixel);              // empty
  put(0, 0, width, 0, 3, pixel);
  put(0, 0, -5, -5, 3, pixel);
  put(0, 0, width, height, 3, nullptr);
  DeliverBottomUp(put, width, height);
}

}  // namespace

extern "C" int ImageDecode(HWND, const char* path, int command, void* param) {
  Picture p;
  if (!ReadPicture(path, &p)) return 1;
  if (command == kDecodeGetSize) {
    if (std::strcmp(p.delivery, "failsize") == 0) return 1;
    auto* size = static_cast<DecodeSize*>(param);
    size->width = static_cast<int16_t>(p.width);
    size->height = static_cast<int16_t>(p.height);
    return 0;
  }
  if (command != kDecodeImage) return 1;
  auto put = reinterpret_cast<PutProc>(param);
  if (std::strcmp(p.delivery, "whole") == 0) {
    Deliver(put, 0, 0, p.width, p.height);
    return 0;
  }
  if (std::strcmp(p.delivery, "wild") == 0) {
    DeliverWildly(put, p.width, p.height);
    return 0;
  }
  if (std::strcmp(p.delivery, "faildecode") == 0) {
    Deliver(put, 0, 0, p.width, p.height / 2);
    return 1;
  }
  bool tiles = std::strcmp(p.delivery, "tiles") == 0;
  if (!tiles && std::strcmp(p.delivery, "bands") != 0) return 1;
  for (int top = (p.height - 1) / kBandRows * kBandRows; top >= 0; top -= kBandRows) {
    int lines = p.height - top < kBandRows ? p.height - top : kBandRows;
    int half = p.width / 2;
    if (tiles && half > 0) {
      Deliver(put, half, top, p.width - half, lines);
      Deliver(put, 0, top, half, lines);
    } else {
      Deliver(put, 0, top, p.width, lines);
    }
  }
  return 0;
}
