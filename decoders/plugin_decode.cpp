// Decoding one file for a thumbnail: the size (command 2) comes from the
// file's header alone where the format has a header reader (MAG, Pi), from
// the loader for BMP; for the picture (command 3) the system's own loader
// makes a DibImage, which goes out as 24-bit bands through the caller's
// PutProc.
#include "plugin_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "bgr_rows.h"
#include "dib_exchange.h"
#include "mag_decoder.h"
#include "pi_decoder.h"

namespace {

using Loader = int (*)(const char* path, HDC hdc, DibImage* image, ImageError* error);

// By PluginFormat.
constexpr Loader kLoaders[] = {LoadMag, LoadPi, LoadBmpFile};

// Hands the picture to put band by band, the bottom band first, each band's
// rows converted through the colour table into one buffer (BgrRow; the
// last row's spare byte is the buffer's last). 0 when there is no memory for
// the band.
int DeliverBands(const DibImage& image, PutProc put) {
  const size_t rowBytes = (static_cast<size_t>(image.width) * 3 + 3) & ~size_t{3};
  std::unique_ptr<char[]> band(new (std::nothrow) char[rowBytes * kDecodeBandRows + 1]);
  if (!band) return 0;
  BgrTable table;
  MakeBgrTable(image.colors, &table);
  const BgrPath path = BestBgrPath();
  const int bottomBand = (image.height - 1) / kDecodeBandRows * kDecodeBandRows;
  for (int y = bottomBand; y >= 0; y -= kDecodeBandRows) {
    const int lines = std::min(kDecodeBandRows, image.height - y);
    for (int k = 0; k < lines; ++k)
      BgrRow(path, table, image.bits + static_cast<size_t>(y + k) * image.stride, image.width,
             band.get() + k * rowBytes);
    put(0, y, image.width, lines, static_cast<int>(rowBytes), band.get());
  }
  return 1;
}

// The size of the image the loader would make, from the header alone.
int HeaderSize(PluginFormat format, const char* path, int32_t* width, int32_t* height) {
  if (format == PluginFormat::kMag) {
    MagHeader header;
    DWORD w, h;
    if (!LoadMagHeader(path, &header, nullptr, nullptr, 0) || !MagImageSize(header, &w, &h)) return 0;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return 1;
  }
  PiHeader header;
  if (!ReadPiHeader(path, &header) || header.Width == 0 || header.Height == 0) return 0;
  *width = RoundRowBytes(header.Width);  // the loader's rows are whole 4-byte groups
  *height = header.Height;
  return 1;
}

int StoreSize(int32_t width, int32_t height, void* param) {
  if (width <= 0 || height <= 0 || width > INT16_MAX || height > INT16_MAX) return kDecodeUnreadable;
  auto* size = static_cast<DecodeSize*>(param);
  size->width = static_cast<int16_t>(width);
  size->height = static_cast<int16_t>(height);
  return 0;
}

}  // namespace

int DecodeImageFile(PluginFormat format, HWND, const char* path, int command, void* param) {
  if ((command != kDecodeGetSize && command != kDecodeImage) || !path || !param)
    return kDecodeBadRequest;
  if (command == kDecodeGetSize && format != PluginFormat::kBmp) {
    int32_t width = 0, height = 0;
    return HeaderSize(format, path, &width, &height) ? StoreSize(width, height, param) : kDecodeUnreadable;
  }
  HDC dc = WinGCreateDC();
  if (!dc) return kDecodeUnreadable;
  DibImage image{};
  int result = kDecodeUnreadable;
  if (kLoaders[static_cast<int>(format)](path, dc, &image, nullptr) && image.width > 0 &&
      image.height > 0 && image.width <= INT16_MAX && image.height <= INT16_MAX) {
    if (command == kDecodeGetSize) {
      result = StoreSize(image.width, image.height, param);
    } else if (DeliverBands(image, reinterpret_cast<PutProc>(param))) {
      result = 0;
    }
  }
  ReleaseDibImage(&image);
  DeleteDC(dc);
  return result;
}
