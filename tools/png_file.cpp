// PNG in memory: read through libpng, written here with libdeflate. libpng
// reports errors by longjmp: the reading entry point sets its jump buffer in
// a small frame that holds nothing with a destructor, and does the work in a
// helper below it.
#include "png_file.h"

#include <libdeflate.h>
#include <png.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "colour_quantiser.h"
#include "image_error.h"
#include "pixel_aspect.h"

namespace {

constexpr int kMaxPaletteEntries = 256;

struct PngStream {
  const BYTE* data = nullptr;  // reading: the file's bytes
  size_t size = 0;
  size_t pos = 0;
  char message[128] = {};            // libpng's reason for an error
  BYTE* rgba = nullptr;              // reading a true-colour picture: its pixels (malloc)
};

void OnError(png_structp png, png_const_charp message) {
  PngStream* stream = static_cast<PngStream*>(png_get_error_ptr(png));
  std::snprintf(stream->message, sizeof stream->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
  PngStream* stream = static_cast<PngStream*>(png_get_io_ptr(png));
  if (count > stream->size - stream->pos) png_error(png, "truncated data");
  std::memcpy(out, stream->data + stream->pos, count);
  stream->pos += count;
}

int Refuse(std::string* reason, const char* text) {
  if (reason) *reason = text;
  return 0;
}

// Palette and grey images of up to 8 bits without transparency keep their
// values; every other kind is read as true colour.
bool KeepsItsValues(int colorType, int depth, bool transparency) {
  return (colorType == PNG_COLOR_TYPE_PALETTE || colorType == PNG_COLOR_TYPE_GRAY) && depth <= 8 &&
         !transparency;
}

// Reads the picture as 8-bit red, green, blue, alpha into stream->rgba.
int ReadTrueColour(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height,
                   PngStream* stream, std::string* reason) {
  png_set_expand(png);  // palette, low-depth grey and tRNS to 8-bit channels and alpha
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // opaque when there is no alpha
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  stream->rgba = static_cast<BYTE*>(std::malloc(rowBytes * height));
  if (!stream->rgba) return Refuse(reason, ImageErrorText(ImageError::kOutOfMemory));
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, stream->rgba + y * rowBytes, nullptr);
  return 1;
}

// The true-colour pixels at rgba (alpha composited on the background) as a
// new palette image, their colours reduced as asked.
int ReduceTrueColour(BYTE* rgba, LONG width, LONG height, const ColourReduction& reduction,
                     HDC hdc, DibImage* image, std::string* reason) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  const int background[3] = {static_cast<int>(reduction.background >> 16 & 0xFF),
                             static_cast<int>(reduction.background >> 8 & 0xFF),
                             static_cast<int>(reduction.background & 0xFF)};
  // In place: pixel i's 3 bytes never pass the 4 read from it.
  for (size_t i = 0; i < count; ++i) {
    const int alpha = rgba[4 * i + 3];
    for (int k = 0; k < 3; ++k)
      rgba[3 * i + k] = static_cast<BYTE>((rgba[4 * i + k] * alpha + background[k] * (255 - alpha) + 127) / 255);
  }
  std::vector<BYTE> indexes(count);
  BYTE palette[256][3] = {};
  const TrueColourPicture picture{rgba, 3 * static_cast<ptrdiff_t>(width), width, height};
  const int entries = QuantiseColours(picture, reduction.colours, reduction.dither, palette,
                                      indexes.data(), width);
  if (!entries) return Refuse(reason, ImageErrorText(ImageError::kOutOfMemory));
  std::memset(image->colors, 0, sizeof image->colors);
  for (int i = 0; i < entries; ++i) image->colors[i] = RGBQUAD{palette[i][2], palette[i][1], palette[i][0], 0};
  if (!CreateDibImage(hdc, image, width, height, 0))
    return Refuse(reason, ImageErrorText(ImageError::kOutOfMemory));
  for (LONG y = 0; y < height; ++y)
    std::memcpy(image->bits + static_cast<size_t>(y) * image->stride,
                indexes.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width));
  image->header.biClrImportant = entries > 16 ? 256 : 16;
  return 1;
}

int ReadPng(png_structp png, png_infop info, HDC hdc, DibImage* image, PngStream* stream,
            std::string* reason) {
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  if (width > static_cast<png_uint_32>(kMaxImageWidth) || static_cast<uint64_t>(width) * height > kMaxImagePixels)
    return Refuse(reason, ImageErrorText(ImageError::kTooLarge));
  if (!KeepsItsValues(colorType, depth, png_get_valid(png, info, PNG_INFO_tRNS)))
    return ReadTrueColour(png, info, width, height, stream, reason);

  std::memset(image->colors, 0, sizeof image->colors);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries)) {
      for (int i = 0; i < entries && i < kMaxPaletteEntries; ++i)
        image->colors[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
    }
  } else {
    int levels = 1 << depth;
    for (int i = 0; i < levels; ++i) {
      BYTE grey = static_cast<BYTE>(i * 255 / (levels - 1));
      image->colors[i] = RGBQUAD{grey, grey, grey, 0};
    }
  }
  if (depth < 8) png_set_packing(png);  // one byte per pixel, values unscaled
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  if (!CreateDibImage(hdc, image, static_cast<LONG>(width), static_cast<LONG>(height), 0))
    return Refuse(reason, ImageErrorText(ImageError::kOutOfMemory));
  // Each pass of an interlaced picture adds its pixels to the rows.
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y)
      png_read_row(png, image->bits + static_cast<size_t>(y) * image->stride, nullptr);

  image->header.biClrImportant =
      UsesHighIndexes(image->bits, image->height, image->width, image->stride) ? 256 : 16;
  return 1;
}

// Written without libpng: the chunks are few and fixed, and libdeflate
// compresses the rows (level 1) in about half of zlib's time at its level 2,
// to smaller files. Palettes of at most 16 entries get 4-bit pixels: half
// the bytes to compress.
constexpr int kDeflateLevel = 1;
constexpr BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr BYTE kPaletteColour = 3;  // IHDR colour type

void PutBigEndian32(std::vector<BYTE>& out, uint32_t v) {
  out.insert(out.end(), {BYTE(v >> 24), BYTE(v >> 16), BYTE(v >> 8), BYTE(v)});
}

// Appends a chunk: its length, type and data, and the CRC of type and data.
void PutChunk(std::vector<BYTE>& out, const char type[5], const BYTE* data, size_t size) {
  PutBigEndian32(out, static_cast<uint32_t>(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  PutBigEndian32(out, static_cast<uint32_t>(libdeflate_crc32(0, out.data() + start, out.size() - start)));
}

// What writing a PNG needs besides its output, kept by each thread from one
// picture to the next: a batch converts many of about the same size, and new
// buffers and a new compressor for each cost page faults and zeroing.
struct PngScratch {
  std::vector<BYTE> rows, idat;
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(kDeflateLevel);
  PngScratch() = default;
  PngScratch(const PngScratch&) = delete;
  PngScratch& operator=(const PngScratch&) = delete;
  ~PngScratch() { libdeflate_free_compressor(compressor); }
};

// Packs n pixels below 16 (one a byte) two to a byte, the first in the high
// half; 8 at a time in a 64-bit word where bytes are stored lowest first.
void PackNibbles(const BYTE* in, size_t n, BYTE* out) {
  size_t x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x + 8 <= n; x += 8) {
      uint64_t v;
      std::memcpy(&v, in + x, sizeof v);
      v = ((v << 4) | (v >> 8)) & 0x00FF00FF00FF00FFu;  // byte 2k: pixel 2k high, 2k + 1 low
      v = (v | (v >> 8)) & 0x0000FFFF0000FFFFu;
      const uint32_t packed = static_cast<uint32_t>(v | (v >> 16));
      std::memcpy(out + x / 2, &packed, sizeof packed);
    }
  }
  for (; x + 1 < n; x += 2) out[x / 2] = static_cast<BYTE>(in[x] << 4 | in[x + 1]);
  if (n % 2) out[n / 2] = static_cast<BYTE>(in[n - 1] << 4);
}

// The rows as PNG stores them unfiltered, into rows: a filter byte 0, then
// the pixels at depth bits each (4: two to a byte, the first in the high half).
void PngRows(const DibImage& image, int depth, std::vector<BYTE>& rows) {
  const size_t w = static_cast<size_t>(image.width);
  const size_t rowBytes = depth == 4 ? (w + 1) / 2 : w;
  rows.resize((rowBytes + 1) * static_cast<size_t>(image.height));
  BYTE* out = rows.data();
  for (LONG y = 0; y < image.height; ++y) {
    const BYTE* in = image.bits + static_cast<size_t>(y) * image.stride;
    *out++ = 0;
    if (depth == 8)
      std::memcpy(out, in, w);
    else
      PackNibbles(in, w, out);
    out += rowBytes;
  }
}

int WritePng(const DibImage& image, int paletteSize, int aspectN, int aspectM, std::vector<BYTE>& out) {
  thread_local PngScratch scratch;
  if (!scratch.compressor) return 0;
  const int depth = paletteSize <= 16 ? 4 : 8;
  PngRows(image, depth, scratch.rows);
  scratch.idat.resize(libdeflate_zlib_compress_bound(scratch.compressor, scratch.rows.size()));
  const size_t packed = libdeflate_zlib_compress(scratch.compressor, scratch.rows.data(), scratch.rows.size(),
                                                 scratch.idat.data(), scratch.idat.size());
  if (!packed) return 0;

  constexpr size_t kChunkBytes = 12;  // length, type and CRC
  out.reserve(sizeof kPngSignature + 5 * kChunkBytes + 13 + 9 + 3 * static_cast<size_t>(paletteSize) + packed);
  out.assign(kPngSignature, kPngSignature + sizeof kPngSignature);
  std::vector<BYTE> header;
  PutBigEndian32(header, static_cast<uint32_t>(image.width));
  PutBigEndian32(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {static_cast<BYTE>(depth), kPaletteColour, 0, 0, 0});  // no interlace
  PutChunk(out, "IHDR", header.data(), header.size());
  std::vector<BYTE> palette;
  for (int i = 0; i < paletteSize; ++i)
    palette.insert(palette.end(), {image.colors[i].rgbRed, image.colors[i].rgbGreen, image.colors[i].rgbBlue});
  PutChunk(out, "PLTE", palette.data(), palette.size());
  // Pixels n wide and m tall: m pixels a unit across, n down (the unit unknown).
  if (AspectStretches(aspectN, aspectM)) {
    std::vector<BYTE> physical;
    PutBigEndian32(physical, static_cast<uint32_t>(aspectM));
    PutBigEndian32(physical, static_cast<uint32_t>(aspectN));
    physical.push_back(0);
    PutChunk(out, "pHYs", physical.data(), physical.size());
  }
  PutChunk(out, "IDAT", scratch.idat.data(), packed);
  PutChunk(out, "IEND", nullptr, 0);
  return 1;
}

}  // namespace

int DecodePng(const BYTE* data, size_t size, HDC hdc, DibImage* image, std::string* reason,
              const ColourReduction& reduction) {
  image->bitmap = 0;
  if (size < 8 || png_sig_cmp(data, 0, 8)) return Refuse(reason, "not a PNG file");
  PngStream stream;
  stream.data = data;
  stream.size = size;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &stream, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Refuse(reason, ImageErrorText(ImageError::kOutOfMemory));
  }
  png_set_read_fn(png, &stream, ReadFromMemory);
  int ok = 0;
  if (setjmp(png_jmpbuf(png)) == 0) {
    ok = ReadPng(png, info, hdc, image, &stream, reason);
  } else if (reason) {
    *reason = std::string("damaged PNG: ") + stream.message;
  }
  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  if (ok && stream.rgba)
    ok = ReduceTrueColour(stream.rgba, static_cast<LONG>(width), static_cast<LONG>(height), reduction,
                          hdc, image, reason);
  std::free(stream.rgba);
  if (!ok) ReleaseDibImage(image);
  return ok;
}

int EncodePng(const DibImage& image, int paletteSize, std::vector<BYTE>& out, std::string* reason, int aspectN,
              int aspectM) {
  if (!image.bitmap || paletteSize < 1 || paletteSize > kMaxPaletteEntries)
    return Refuse(reason, "no picture to write");
  out.clear();
  if (!WritePng(image, paletteSize, aspectN, aspectM, out))
    return Refuse(reason, ImageErrorText(ImageError::kOutOfMemory));
  return 1;
}
