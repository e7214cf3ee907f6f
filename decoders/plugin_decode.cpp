// Decoding one file for a thumbnail: the system's own loader makes a
// DibImage, which goes out as its size (command 2) or as 24-bit bands
// through the caller's PutProc (command 3).
#include "plugin_decode.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "dib_exchange.h"
#include "mag_decoder.h"
#include "pi_decoder.h"

namespace {

using Loader = int (*)(const char* path, HDC hdc, DibImage* image, ImageError* error);

// By PluginFormat.
constexpr Loader kLoaders[] = {LoadMag, LoadPi, LoadBmpFile};

// Hands the picture to put band by band, the bottom band first, each band's
// rows converted through the colour table into one buffer. 0 when there is
// no memory for the band.
int DeliverBands(const DibImage& image, PutProc put) {
  const size_t rowBytes = (static_cast<size_t>(image.width) * 3 + 3) & ~size_t{3};
  std::unique_ptr<char[]> band(new (std::nothrow) char[rowBytes * kDecodeBandRows]);
  if (!band) return 0;
  const int bottomBand = (image.height - 1) / kDecodeBandRows * kDecodeBandRows;
  for (int y = bottomBand; y >= 0; y -= kDecodeBandRows) {
    const int lines = std::min(kDecodeBandRows, image.height - y);
    for (int k = 0; k < lines; ++k) {
      const BYTE* in = image.bits + static_cast<size_t>(y + k) * image.stride;
      char* out = band.get() + k * rowBytes;
      for (int32_t x = 0; x < image.width; ++x, out += 3) {
        const RGBQUAD& c = image.colors[in[x]];
        out[0] = static_cast<char>(c.rgbBlue);
        out[1] = static_cast<char>(c.rgbGreen);
        out[2] = static_cast<char>(c.rgbRed);
      }
    }
    put(0, y, image.width, lines, static_cast<int>(rowBytes), band.get());
  }
  return 1;
}

}  // namespace

int DecodeImageFile(PluginFormat format, HWND, const char* path, int command, void* param) {
  if ((command != kDecodeGetSize && command != kDecodeImage) || !path || !param)
    return kDecodeBadRequest;
  HDC dc = WinGCreateDC();
  if (!dc) return kDecodeUnreadable;
  DibImage image{};
  int result = kDecodeUnreadable;
  if (kLoaders[static_cast<int>(format)](path, dc, &image, nullptr) && image.width > 0 &&
      image.height > 0 && image.width <= INT16_MAX && image.height <= INT16_MAX) {
    if (command == kDecodeGetSize) {
      auto* size = static_cast<DecodeSize*>(param);
      size->width = static_cast<int16_t>(image.width);
      size->height = static_cast<int16_t>(image.height);
      result = 0;
    } else if (DeliverBands(image, reinterpret_cast<PutProc>(param))) {
      result = 0;
    }
  }
  ReleaseDibImage(&image);
  DeleteDC(dc);
  return result;
}
