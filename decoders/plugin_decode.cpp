// Decoding one file for a thumbnail: the file's bytes go to the system's
// in-memory decoder of the plug-in's format, whose facts give the size
// (command 2) and whose pixels go out as 24-bit bands through the caller's
// PutProc (command 3).
#include "plugin_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bmp_decoder.h"
#include "large_buffer.h"
#include "mag_decoder.h"
#include "pi_decoder.h"

namespace {

using Decoder = int (*)(const BYTE* data, size_t size, PictureFacts* facts,
                        const PixelTarget& target, ImageError* error);

// By PluginFormat.
constexpr Decoder kDecoders[] = {DecodeMagBytes, DecodePiBytes, DecodeBmpBytes};

// Rows of exactly the picture's width, in a buffer of the caller's.
BYTE* BufferRows(void* context, const PictureFacts& facts, ptrdiff_t* stride) {
  auto* buffer = static_cast<std::unique_ptr<BYTE[]>*>(context);
  buffer->reset(new (std::nothrow) BYTE[static_cast<size_t>(facts.image.width) *
                                        static_cast<size_t>(facts.image.height)]);
  *stride = facts.image.width;
  return buffer->get();
}

// Hands the picture to put band by band, the bottom band first, each band's
// rows converted through the palette into one buffer. 0 when there is no
// memory for the band.
int DeliverBands(const KovaImage& image, const BYTE* pixels, PutProc put) {
  const size_t rowBytes = (static_cast<size_t>(image.width) * 3 + 3) & ~size_t{3};
  std::unique_ptr<char[]> band(new (std::nothrow) char[rowBytes * kDecodeBandRows]);
  if (!band) return 0;
  const int bottomBand = (image.height - 1) / kDecodeBandRows * kDecodeBandRows;
  for (int y = bottomBand; y >= 0; y -= kDecodeBandRows) {
    const int lines = std::min(kDecodeBandRows, image.height - y);
    for (int k = 0; k < lines; ++k) {
      const BYTE* in = pixels + static_cast<size_t>(y + k) * image.width;
      char* out = band.get() + k * rowBytes;
      for (int32_t x = 0; x < image.width; ++x, out += 3) {
        const uint8_t* rgb = image.palette[in[x]];
        out[0] = static_cast<char>(rgb[2]);
        out[1] = static_cast<char>(rgb[1]);
        out[2] = static_cast<char>(rgb[0]);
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
  std::vector<BYTE> bytes;
  if (!ReadFileBytes(path, SIZE_MAX, &bytes, nullptr)) return kDecodeUnreadable;
  PictureFacts facts;
  std::unique_ptr<BYTE[]> pixels;
  // Both commands decode the whole file: a size is given only for a picture
  // that can be shown.
  if (!kDecoders[static_cast<int>(format)](bytes.data(), bytes.size(), &facts,
                                           PixelTarget{BufferRows, &pixels}, nullptr))
    return kDecodeUnreadable;
  const KovaImage& image = facts.image;
  if (image.width <= 0 || image.height <= 0 || image.width > INT16_MAX || image.height > INT16_MAX)
    return kDecodeUnreadable;
  if (command == kDecodeGetSize) {
    auto* size = static_cast<DecodeSize*>(param);
    size->width = static_cast<int16_t>(image.width);
    size->height = static_cast<int16_t>(image.height);
    return 0;
  }
  return DeliverBands(image, pixels.get(), reinterpret_cast<PutProc>(param)) ? 0 : kDecodeUnreadable;
}
