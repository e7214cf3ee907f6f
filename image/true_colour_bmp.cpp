// True-colour BMP files in, through the colour reduction.
//
//   file header    "BM", file size, 0, 0, offset of the rows      14 bytes
//   info header    BITMAPINFOHEADER or a later, longer one (biSize >= 40)
//   bit fields     32 bits, BI_BITFIELDS: red, green, blue masks after the
//                  40 header bytes (inside the longer headers)
//   rows           at the offset: blue, green, red (and a fourth byte at
//                  32 bits), each row padded to 4 bytes, bottom row first
//                  (biHeight > 0) or top row first (< 0)
#include "true_colour_bmp.h"

#include <cstring>

#include "colour_quantiser.h"
#include "large_buffer.h"

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kMaskBytes = 12;
constexpr LONG kMaxSide = 32767;  // as for the indexed BMP files
constexpr DWORD kBitFields = 3;

// The top byte is widened before its shift, because a byte of 0x80 or more shifted by 24 does not
// fit a signed int.
DWORD Le32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

}  // namespace

// Every check comes before the first write to rgb, width or height, so a failed read leaves all
// three as they were.
int ReadTrueColourBmp(const BYTE* data, size_t size, std::vector<BYTE>* rgb, LONG* width, LONG* height,
                      ImageError* error) {
  // These 54 bytes cover all the fixed header fields read below; only the masks need a further
  // size check.
  if (size < kFileHeaderBytes + kInfoHeaderBytes || data[0] != 'B' || data[1] != 'M')
    return Fail(error, ImageError::kNotBmp);
  const BYTE* info = data + kFileHeaderBytes;
  const DWORD headerBytes = Le32(info);
  if (headerBytes < kInfoHeaderBytes) return Fail(error, ImageError::kUnsupported);
  const LONG w = static_cast<LONG>(Le32(info + 4));
  const LONG signedHeight = static_cast<LONG>(Le32(info + 8));
  const int bits = Le16(info + 14);
  const DWORD compression = Le32(info + 16);
  if (Le16(info + 12) != 1 || (bits != 24 && bits != 32)) return Fail(error, ImageError::kUnsupported);
  if (compression == kBitFields && bits == 32) {
    if (size < kFileHeaderBytes + kInfoHeaderBytes + kMaskBytes) return Fail(error, ImageError::kTruncated);
    const BYTE* masks = info + kInfoHeaderBytes;
    // Stored little-endian, these masks put blue, green and red in bytes 0, 1 and 2, the order the
    // copy loop relies on for both depths.
    if (Le32(masks) != 0xFF0000 || Le32(masks + 4) != 0xFF00 || Le32(masks + 8) != 0xFF)
      return Fail(error, ImageError::kUnsupported);
  } else if (compression != BI_RGB) {
    return Fail(error, ImageError::kUnsupported);
  }
  const LONG h = signedHeight < 0 ? -signedHeight : signedHeight;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return Fail(error, ImageError::kBadHeader);
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxImagePixels)
    return Fail(error, ImageError::kTooLarge);
  const size_t pixelBytes = static_cast<size_t>(bits / 8);
  // Rounds up to a multiple of 4: 5 pixels at 24 bits take 15 bytes, (15 + 3) & ~3 = 16.
  const size_t rowBytes = (static_cast<size_t>(w) * pixelBytes + 3) & ~size_t{3};
  const size_t offset = Le32(data + 10);
  // Testing the offset first keeps the subtraction from wrapping, and dividing avoids a product of
  // file values. The last row must have its padding too, since only whole rows count.
  if (offset > size || (size - offset) / rowBytes < static_cast<size_t>(h)) return Fail(error, ImageError::kTruncated);
  rgb->resize(static_cast<size_t>(w) * 3 * static_cast<size_t>(h));
  for (LONG y = 0; y < h; ++y) {
    // Rows come out top first whichever way they are stored: with 3 rows bottom first, y = 0 reads
    // stored row 2.
    const BYTE* in = data + offset + static_cast<size_t>(signedHeight < 0 ? y : h - 1 - y) * rowBytes;
    BYTE* out = rgb->data() + static_cast<size_t>(y) * 3 * static_cast<size_t>(w);
    for (LONG x = 0; x < w; ++x, in += pixelBytes, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  *width = w;
  *height = h;
  return 1;
}

int TrueColourImage(const std::vector<BYTE>& rgb, LONG width, LONG height, int maxColours, bool dither,
                    HDC hdc, DibImage* image, bool* reduced, ImageError* error) {
  // The picture only points into rgb, which must outlive it; its rows are 3 * width bytes with no
  // padding, as ReadTrueColourBmp packs them.
  const TrueColourPicture picture{rgb.data(), 3 * static_cast<ptrdiff_t>(width), width, height};
  *reduced = CountTrueColours(picture, maxColours) > maxColours;
  std::vector<BYTE> indexes(static_cast<size_t>(width) * static_cast<size_t>(height));
  BYTE palette[256][3] = {};
  // Writes one palette index per pixel in rows of exactly width bytes, and returns the number of
  // palette entries used; 0 is reported as lack of memory.
  const int entries = QuantiseColours(picture, maxColours, dither, palette, indexes.data(), width);
  if (!entries) return Fail(error, ImageError::kOutOfMemory);
  // Entries past those used stay black. The palette holds red, green, blue, while RGBQUAD starts
  // with blue, hence the swapped subscripts.
  std::memset(image->colors, 0, sizeof image->colors);
  for (int i = 0; i < entries; ++i) image->colors[i] = RGBQUAD{palette[i][2], palette[i][1], palette[i][0], 0};
  if (!CreateDibImage(hdc, image, width, height, 0)) return Fail(error, ImageError::kOutOfMemory);
  // Copied row by row because the image has its own stride, while the indexes are packed.
  for (LONG y = 0; y < height; ++y)
    std::memcpy(image->bits + static_cast<size_t>(y) * image->stride,
                indexes.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width));
  // 16 entries still count as a 16-colour picture; 17 already gives 256.
  image->header.biClrImportant = entries > 16 ? 256 : 16;
  return 1;
}

// Each step runs only if the one before succeeded, so error comes from the first that failed, and
// reduced is not written when reading fails. Reduction here goes to 256 colours without dithering.
int LoadTrueColourBmpFile(const char* path, HDC hdc, DibImage* image, bool* reduced, ImageError* error) {
  std::vector<BYTE> bytes, rgb;
  LONG width = 0, height = 0;
  return ReadFileBytes(path, SIZE_MAX, &bytes, error) &&
         ReadTrueColourBmp(bytes.data(), bytes.size(), &rgb, &width, &height, error) &&
         TrueColourImage(rgb, width, height, 256, false, hdc, image, reduced, error);
}
