// Decoding one file for a thumbnail: the file's bytes go to the system's
// in-memory decoder of the plug-in's format. The size (command 2) comes from
// its header alone; for the picture (command 3) the pixels go out as 24-bit
// bands through the caller's PutProc, converted by table.
#include "plugin_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bgr_rows.h"
#include "bmp_decoder.h"
#include "large_buffer.h"
#include "mag_decoder.h"
#include "mki_decoder.h"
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
// rows converted through the palette into one buffer (BgrRow; the last row's
// spare byte is the buffer's last). 0 when there is no memory for the band.
int DeliverBands(const KovaImage& image, const BYTE* pixels, PutProc put) {
  const size_t rowBytes = (static_cast<size_t>(image.width) * 3 + 3) & ~size_t{3};
  std::unique_ptr<char[]> band(new (std::nothrow) char[rowBytes * kDecodeBandRows + 1]);
  if (!band) return 0;
  RGBQUAD colors[256];
  for (int i = 0; i < 256; ++i)
    colors[i] = RGBQUAD{image.palette[i][2], image.palette[i][1], image.palette[i][0], 0};
  BgrTable table;
  MakeBgrTable(colors, &table);
  const BgrPath path = BestBgrPath();
  const int bottomBand = (image.height - 1) / kDecodeBandRows * kDecodeBandRows;
  for (int y = bottomBand; y >= 0; y -= kDecodeBandRows) {
    const int lines = std::min(kDecodeBandRows, image.height - y);
    for (int k = 0; k < lines; ++k)
      BgrRow(path, table, pixels + static_cast<size_t>(y + k) * image.width, image.width,
             band.get() + k * rowBytes);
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
  return DecodeImageBytes(format, bytes.data(), bytes.size(), command, param);
}

int DecodeImageBytes(PluginFormat format, const BYTE* data, size_t size, int command, void* param) {
  if ((command != kDecodeGetSize && command != kDecodeImage) || (!data && size) || !param)
    return kDecodeBadRequest;
  static const BYTE kEmpty[1] = {};
  if (!size) data = kEmpty;  // an empty file's bytes may have no address
  PictureFacts facts;
  std::unique_ptr<BYTE[]> pixels;
  // The size query stops after the header; the picture decodes it all.
  const PixelTarget target =
      command == kDecodeGetSize ? kProbeOnly : PixelTarget{BufferRows, &pixels};
  Decoder decode = kDecoders[static_cast<int>(format)];
  MkiHeader mki;
  if (format == PluginFormat::kMag && ScanMkiHeader(data, size, &mki)) decode = DecodeMkiBytes;
  if (!decode(data, size, &facts, target, nullptr))
    return kDecodeUnreadable;
  KeepMagRectangle(&facts, pixels.get());
  const KovaImage& image = facts.image;
  if (image.width <= 0 || image.height <= 0 || image.width > INT16_MAX || image.height > INT16_MAX)
    return kDecodeUnreadable;
  if (command == kDecodeGetSize) {
    auto* reported = static_cast<DecodeSize*>(param);
    reported->width = static_cast<int16_t>(image.width);
    reported->height = static_cast<int16_t>(image.height);
    return 0;
  }
  return DeliverBands(image, pixels.get(), reinterpret_cast<PutProc>(param)) ? 0 : kDecodeUnreadable;
}
