// Packed DIBs (BMP file contents, the clipboard's CF_DIB) to and from
// DibImage; the format and its decoding are in bmp_decoder.cpp.
#include "dib_exchange.h"

#include <cstring>

#include <vector>

#include "bmp_decoder.h"
#include "brisa.h"
#include "colour_quantiser.h"
#include "dib_layout.h"
#include "large_buffer.h"

namespace {

constexpr BYTE kUnusedColourByte = 0xE0;  // entries beyond the table: light grey
constexpr DWORD kInfoHeaderBytes = 40;
constexpr DWORD kBitFields = 3;           // biCompression: colour masks after the header
constexpr DWORD kBitFieldBytes = 12;      // red, green and blue masks
constexpr DWORD kRedMask = 0x00FF0000, kGreenMask = 0x0000FF00, kBlueMask = 0x000000FF;

// Copies the bytes because a mask may lie at an address not aligned for a DWORD.
DWORD Le32At(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}

// A packed DIB of 24 or 32 bits per pixel (uncompressed, or with the
// standard 8-bit colour masks; the fourth byte of a 32-bit pixel unused) as
// rows of red, green, blue, top row first.
ImageError ReadTrueColourDib(const BYTE* p, DWORD size, std::vector<BYTE>* rgb, LONG* width,
                             LONG* height) {
  // This check must come before the copy below, which reads a full 40-byte header. After it,
  // biSize has to lie within the block too, since the pixel offset is built from it.
  if (size < kInfoHeaderBytes) return ImageError::kNotBmp;
  BITMAPINFOHEADER info;
  std::memcpy(&info, p, sizeof info);
  if (info.biSize < kInfoHeaderBytes || info.biSize > size) return ImageError::kNotBmp;
  const int bytesPerPixel = info.biBitCount / 8;
  if (info.biPlanes != 1 || (info.biBitCount != 24 && info.biBitCount != 32))
    return ImageError::kUnsupported;
  // The offset is kept in 64 bits so that adding the masks and a colour table of up to 2^32 - 1
  // entries cannot wrap before it is compared with size.
  uint64_t offset = info.biSize;
  if (info.biCompression == kBitFields && info.biBitCount == 32) {
    // Masks follow a plain header, or are its next fields in a larger one.
    if (offset + kBitFieldBytes > size) return ImageError::kTruncated;
    // The masks are at byte 40 in both layouts. With a 40-byte header they lie outside it and the
    // pixels start at 52 or later; with a 108-byte header they are inside it and the offset stays
    // 108.
    const BYTE* masks = p + kInfoHeaderBytes;
    if (Le32At(masks) != kRedMask || Le32At(masks + 4) != kGreenMask || Le32At(masks + 8) != kBlueMask)
      return ImageError::kUnsupported;
    if (info.biSize == kInfoHeaderBytes) offset += kBitFieldBytes;
  } else if (info.biCompression != BI_RGB) {
    // Bit fields with 24 bits per pixel end up here as well, because the branch above takes only
    // 32.
    return ImageError::kUnsupported;
  }
  offset += uint64_t{info.biClrUsed} * 4;  // a colour table a true-colour DIB may carry
  // Widened before negating, since the most negative LONG has no positive counterpart. A negative
  // height means the top row is stored first.
  const int64_t h = info.biHeight < 0 ? -static_cast<int64_t>(info.biHeight) : info.biHeight;
  if (info.biWidth < 1 || h < 1 || info.biWidth > kMaxDibSide || h > kMaxDibSide)
    return ImageError::kBadHeader;
  if (static_cast<uint64_t>(info.biWidth) * static_cast<uint64_t>(h) > kMaxImagePixels)
    return ImageError::kTooLarge;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes, stored as 16.
  const size_t rowBytes = (static_cast<size_t>(info.biWidth) * bytesPerPixel + 3) & ~size_t{3};
  // The offset is tested first, so size - offset cannot go below zero. Passing this test is what
  // keeps every row read in the loop below inside the block.
  if (offset > size || rowBytes * static_cast<uint64_t>(h) > size - offset) return ImageError::kTruncated;
  *width = info.biWidth;
  *height = static_cast<LONG>(h);
  rgb->resize(static_cast<size_t>(*width) * 3 * static_cast<size_t>(h));
  BYTE* out = rgb->data();
  for (int64_t y = 0; y < h; ++y) {
    // Output runs top row first, so a bottom-up picture is read backwards: with h = 3, output row
    // 0 comes from stored row 2.
    const BYTE* row = p + offset + rowBytes * static_cast<size_t>(info.biHeight < 0 ? y : h - 1 - y);
    for (LONG x = 0; x < *width; ++x, row += bytesPerPixel, out += 3) {
      // The DIB stores blue, green, red; the quantiser expects red, green, blue.
      out[0] = row[2];
      out[1] = row[1];
      out[2] = row[0];
    }
  }
  return ImageError::kNone;
}

// True-colour rows as a new image of at most 256 colours: exact when the
// picture has no more, else reduced.
int DibImageFromTrueColour(const std::vector<BYTE>& rgb, LONG width, LONG height, HDC hdc,
                           DibImage* image, ImageError* error) {
  std::vector<BYTE> indexes(static_cast<size_t>(width) * static_cast<size_t>(height));
  BYTE palette[256][3] = {};
  const TrueColourPicture picture{rgb.data(), 3 * static_cast<ptrdiff_t>(width), width, height};
  const int entries = QuantiseColours(picture, 256, false, palette, indexes.data(), width);
  // Zero entries means the quantiser ran out of memory; a picture has at least one colour.
  if (!entries) return Fail(error, ImageError::kOutOfMemory);
  // Fills the whole table first, so entries the palette does not reach keep the light grey.
  std::memset(image->colors, kUnusedColourByte, sizeof image->colors);
  for (int i = 0; i < entries; ++i) image->colors[i] = RGBQUAD{palette[i][2], palette[i][1], palette[i][0], 0};
  if (!CreateDibImage(hdc, image, width, height, 0)) return Fail(error, ImageError::kOutOfMemory);
  // Copied row by row because the image's stride can differ from the width of the tightly packed
  // indexes.
  for (LONG y = 0; y < height; ++y)
    std::memcpy(image->bits + static_cast<size_t>(y) * image->stride,
                indexes.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width));
  image->header.biClrUsed = 256;
  image->header.biClrImportant = entries > 16 ? 256 : 16;
  return 1;
}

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
  image->header.biClrImportant =
      UsesHighIndexes(image->bits, image->height, image->width, image->stride) ? 256 : 16;
  return 1;
}

int DibImageFromClipboardDib(HGLOBAL dib, HDC hdc, DibImage* image, ImageError* error) {
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(dib));
  if (!p) return Fail(error, ImageError::kNotBmp);
  BITMAPINFOHEADER info{};
  const DWORD size = GlobalSize(dib);
  // A block too short for this header leaves info zeroed and goes to the indexed decoder, as does
  // a 12-byte core header, whose size field is below 40.
  if (size >= kInfoHeaderBytes) std::memcpy(&info, p, sizeof info);
  const bool trueColour = size >= kInfoHeaderBytes && info.biSize >= kInfoHeaderBytes &&
                          (info.biBitCount == 24 || info.biBitCount == 32);
  if (!trueColour) {
    // Unlocked first because DibImageFromPackedDib takes its own lock on the same handle.
    GlobalUnlock(dib);
    return DibImageFromPackedDib(dib, hdc, image, error);
  }
  std::vector<BYTE> rgb;
  LONG width = 0, height = 0;
  ImageError read = ReadTrueColourDib(p, size, &rgb, &width, &height);
  // rgb now holds its own copy of the pixels, so the block need not stay locked during the colour
  // reduction.
  GlobalUnlock(dib);
  if (read != ImageError::kNone) return Fail(error, read);
  return DibImageFromTrueColour(rgb, width, height, hdc, image, error);
}

// Right and bottom are inclusive: left 10 and right 19 give 10 columns. Returns 0 for a missing
// bitmap, a rectangle outside the image or a failed allocation; otherwise an unlocked block that
// the caller receives.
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
  // One copy takes the header and all 256 colours, which relies on the colour table directly
  // following the header in DibImage.
  std::memcpy(out, &image->header, kInfoBytes);
  BITMAPINFOHEADER header;
  std::memcpy(&header, out, sizeof header);
  header.biWidth = w;
  header.biHeight = h;
  std::memcpy(out, &header, sizeof header);
  out += kInfoBytes;
  // Rows go out from bottom to top because the positive biHeight set above declares a bottom-up
  // DIB.
  for (int y = bottom; y >= top; --y, out += rowBytes)
    CopyToTiled(out, image->bits + static_cast<size_t>(y) * image->stride + left, w);
  GlobalUnlock(block);
  return block;
}
