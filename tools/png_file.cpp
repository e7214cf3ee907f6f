// PNG through libpng, to and from memory. libpng reports errors by
// longjmp: each entry point sets its jump buffer in a small frame that holds
// nothing with a destructor, and does the work in a helper below it.
#include "png_file.h"

#include <png.h>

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
  std::vector<BYTE>* out = nullptr;  // writing: where the file grows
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

void WriteToMemory(png_structp png, png_bytep data, size_t count) {
  PngStream* stream = static_cast<PngStream*>(png_get_io_ptr(png));
  stream->out->insert(stream->out->end(), data, data + count);
}

void Flush(png_structp) {}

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

  DWORD colors = CountColors(image->bits, image->height, image->width, image->stride);
  image->header.biClrImportant = HIWORD(colors) ? 256 : 16;
  return 1;
}

// zlib level 2: on the corpus pictures it writes a quarter of the time of
// zlib's default (6), for files a third larger (8 pictures: 31 ms -> 8 ms,
// 107 KB -> 142 KB); writing was most of a conversion's time.
constexpr int kPngCompressionLevel = 2;

void WritePng(png_structp png, png_infop info, const DibImage& image, int paletteSize, int aspectN,
              int aspectM) {
  png_set_compression_level(png, kPngCompressionLevel);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[kMaxPaletteEntries];
  for (int i = 0; i < paletteSize; ++i)
    palette[i] =
        png_color{image.colors[i].rgbRed, image.colors[i].rgbGreen, image.colors[i].rgbBlue};
  png_set_PLTE(png, info, palette, paletteSize);
  // Pixels n wide and m tall: m pixels a unit across, n down.
  if (AspectStretches(aspectN, aspectM))
    png_set_pHYs(png, info, static_cast<png_uint_32>(aspectM), static_cast<png_uint_32>(aspectN),
                 PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (LONG y = 0; y < image.height; ++y)
    png_write_row(png, image.bits + static_cast<size_t>(y) * image.stride);
  png_write_end(png, info);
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
  PngStream stream;
  stream.out = &out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &stream, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return Refuse(reason, ImageErrorText(ImageError::kOutOfMemory));
  }
  png_set_write_fn(png, &stream, WriteToMemory, Flush);
  int ok = 0;
  if (setjmp(png_jmpbuf(png)) == 0) {
    WritePng(png, info, image, paletteSize, aspectN, aspectM);
    ok = 1;
  } else if (reason) {
    *reason = std::string("PNG: ") + stream.message;
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}
