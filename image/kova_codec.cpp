// The C interface of kova_codec.h over the in-memory decoders and encoders.
// Nothing here throws or reads outside the bytes it is given.
#include "kova_codec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bmp_decoder.h"
#include "colour_quantiser.h"
#include "image_error.h"
#include "mag_decoder.h"
#include "mag_encoder.h"
#include "mki_decoder.h"
#include "pi_codes.h"
#include "pi_decoder.h"
#include "pi_encoder.h"

// Every header and palette lies within the head: MAG's below 32768, Pi's
// palette below 65536 (at most 128 entries are read).
static_assert(KOVA_HEAD_BYTES >= kMagHeaderScanBytes + 3 * 256);
static_assert(KOVA_HEAD_BYTES >= kPiDataOffsetLimit + 3 * 128);

namespace {

using Decoder = int (*)(const BYTE* data, size_t size, PictureFacts* facts,
                        const PixelTarget& target, ImageError* error);

// KovaError repeats ImageError value for value, so a reason passes as it is.
#define KOVA_SAME_REASON(kova, image) \
  static_assert(static_cast<int>(kova) == static_cast<int>(ImageError::image), #kova)
// A pair that fell out of step here would stop the build, which is what lets Refuse and
// kova_error_text convert between the two enums with a bare cast. A new reason needs its own line
// in this list.
KOVA_SAME_REASON(KOVA_OK, kNone);
KOVA_SAME_REASON(KOVA_CANNOT_OPEN, kCannotOpen);
KOVA_SAME_REASON(KOVA_NOT_MAG, kNotMag);
KOVA_SAME_REASON(KOVA_NOT_PI, kNotPi);
KOVA_SAME_REASON(KOVA_NOT_BMP, kNotBmp);
KOVA_SAME_REASON(KOVA_TRUNCATED, kTruncated);
KOVA_SAME_REASON(KOVA_BAD_HEADER, kBadHeader);
KOVA_SAME_REASON(KOVA_TOO_LARGE, kTooLarge);
KOVA_SAME_REASON(KOVA_UNSUPPORTED, kUnsupported);
KOVA_SAME_REASON(KOVA_OUT_OF_MEMORY, kOutOfMemory);
KOVA_SAME_REASON(KOVA_WRITE_FAILED, kWriteFailed);
KOVA_SAME_REASON(KOVA_TOO_MANY_COLORS, kTooManyColors);
KOVA_SAME_REASON(KOVA_BAD_WIDTH, kBadWidth);
KOVA_SAME_REASON(KOVA_UNKNOWN_EXTENSION, kUnknownExtension);
KOVA_SAME_REASON(KOVA_NOT_MKI, kNotMki);
KOVA_SAME_REASON(KOVA_BAD_ARGUMENT, kBadArgument);
#undef KOVA_SAME_REASON
// kova_error_text takes this as the end of its range, so it must move when a reason is appended;
// otherwise the new one reads "unknown error".
constexpr KovaError kLastKovaError = KOVA_BAD_ARGUMENT;

// The result is 0 so that a caller can report the reason and fail in one return statement. A null
// error is allowed and just loses the reason.
int Refuse(KovaError* error, ImageError reason) {
  if (error) *error = static_cast<KovaError>(reason);
  return 0;
}

// A value outside the four formats, KOVA_FORMAT_UNKNOWN included, gives nullptr, which Decode
// reports as kUnsupported.
Decoder DecoderOf(KovaFormat format) {
  switch (format) {
    case KOVA_FORMAT_MAG: return DecodeMagBytes;
    case KOVA_FORMAT_PI: return DecodePiBytes;
    case KOVA_FORMAT_BMP: return DecodeBmpBytes;
    case KOVA_FORMAT_MKI: return DecodeMkiBytes;
    default: return nullptr;
  }
}

// The reason a format's decoder gives for bytes that are not of it.
ImageError NotOfFormat(KovaFormat format) {
  // Decode asks only after DecoderOf has found a decoder, so the default case stands for MAG
  // alone.
  switch (format) {
    case KOVA_FORMAT_PI: return ImageError::kNotPi;
    case KOVA_FORMAT_BMP: return ImageError::kNotBmp;
    case KOVA_FORMAT_MKI: return ImageError::kNotMki;
    default: return ImageError::kNotMag;
  }
}

// Rows of exactly width bytes, in memory the image owns.
BYTE* OwnRows(void* context, const PictureFacts& facts, ptrdiff_t* stride) {
  // The context is the address of kova_decode's own pixels pointer. Storing the block there at
  // once lets kova_decode free it when the decoder fails later on.
  auto* pixels = static_cast<BYTE**>(context);
  *pixels = static_cast<BYTE*>(
      std::malloc(static_cast<size_t>(facts.image.width) * static_cast<size_t>(facts.image.height)));
  *stride = facts.image.width;
  return *pixels;
}

// Runs the decoder of format (by signature when unknown) on data.
int Decode(const void* data, size_t size, KovaFormat format, PictureFacts* facts,
           const PixelTarget& target, KovaError* error) {
  // Null with a size of 0 passes as empty data; null with any other size would be read through, so
  // it stops here.
  if (!data && size > 0) return Refuse(error, ImageError::kTruncated);
  // Detection may itself answer unknown, and the call then ends as kUnsupported two lines below.
  if (format == KOVA_FORMAT_UNKNOWN) format = kova_detect(data, size);
  Decoder decode = DecoderOf(format);
  if (!decode) return Refuse(error, ImageError::kUnsupported);
  // Empty data still needs a valid pointer for the decoders, since memcmp and the like may not be
  // given null.
  static const BYTE kEmpty[1] = {};
  ImageError reason = ImageError::kNone;
  // A decoder may fail without naming a reason. Passing kNone on would report KOVA_OK beside a
  // result of 0, so the format's own "not of this kind" reason takes its place.
  if (!decode(size ? static_cast<const BYTE*>(data) : kEmpty, size, facts, target, &reason))
    return Refuse(error, reason == ImageError::kNone ? NotOfFormat(format) : reason);
  if (error) *error = KOVA_OK;
  return 1;
}

// RGBQUAD holds blue first, the palette red first: an entry 255, 128, 0 becomes 0, 128, 255, 0.
void PaletteToColors(const KovaImage& image, RGBQUAD colors[256]) {
  for (int i = 0; i < 256; ++i)
    colors[i] = RGBQUAD{image.palette[i][2], image.palette[i][1], image.palette[i][0], 0};
}

// The identification text of a MAG file written from image: the system's
// signature and machine name, then the author as the user name.
void MagIdText(const KovaImage& image, char idText[kMagIdBytes + 1]) {
  // Blanks go in first because the text copied over them leaves out its NUL and need not fill the
  // block.
  std::memset(idText, ' ', kMagIdBytes);
  idText[kMagIdBytes] = 0;
  std::memcpy(idText, kKovaMagIdText, sizeof kKovaMagIdText - 1);
  if (!image.author[0]) return;
  const size_t room = kMagIdBytes - kMagUserNameStart;
  // The field is blanked again so that an author shorter than the default name does not keep that
  // name's tail. One longer than the field is cut to it.
  std::memset(idText + kMagUserNameStart, ' ', room);
  std::memcpy(idText + kMagUserNameStart, image.author, strnlen(image.author, room));
}

int EncodeMag(const KovaImage& image, std::vector<BYTE>* bytes, ImageError* error) {
  RGBQUAD colors[256];
  PaletteToColors(image, colors);
  char idText[kMagIdBytes + 1];
  MagIdText(image, idText);
  // The array may be full to its last byte without a NUL, so strnlen bounds the copy. fields only
  // points at this string and at idText; both must live until EncodeMagBytes returns.
  const std::string comment(image.comment, strnlen(image.comment, sizeof image.comment));
  MagWriteFields fields;
  fields.idText = idText;
  fields.comment = comment.c_str();
  fields.machineCode = image.machine_code;
  fields.machineFlag = image.machine_flag;
  fields.left = static_cast<WORD>(image.display_left);
  fields.top = static_cast<WORD>(image.display_top);
  fields.colors256 = image.colors == 256;
  fields.line200 = image.line200 != 0;
  // The casts above wrap, 65536 to 0 and -1 to 65535, so places outside a WORD are refused before
  // the fields are used.
  if (image.display_left < 0 || image.display_left > 0xFFFF || image.display_top < 0 ||
      image.display_top > 0xFFFF)
    return Fail(error, ImageError::kBadArgument);
  return EncodeMagBytes(image.pixels, image.width, image.width, image.height, colors, fields,
                        bytes, error);
}

// The Pi comment: "User:" and the author on a line of its own, then the
// memo; only the memo when there is no author.
int EncodePi(const KovaImage& image, std::vector<BYTE>* bytes, ImageError* error) {
  RGBQUAD colors[256];
  PaletteToColors(image, colors);
  const std::string author(image.author, strnlen(image.author, sizeof image.author));
  const std::string memo(image.comment, strnlen(image.comment, sizeof image.comment));
  const std::string comment = PiCommentText(author.c_str(), memo.c_str());
  // The copy stops one byte short of the zeroed array, so strlen below finds an end even if
  // pi_saver has none.
  char saver[sizeof image.pi_saver] = {};
  std::memcpy(saver, image.pi_saver, sizeof saver - 1);
  PiWriteFields fields;
  fields.mode = image.pi_mode;
  fields.n = image.pi_n;
  fields.m = image.pi_m;
  // Only a full 4-byte name is passed on: "AB" has length 2 and gives nullptr.
  fields.saver = std::strlen(saver) == 4 ? saver : nullptr;
  return EncodePiBytes(image.pixels, image.width, image.height, image.width, colors,
                       comment.empty() ? nullptr : comment.c_str(), fields, bytes, error);
}

}  // namespace

extern "C" {

// Each size test precedes its comparison, so short data is never read past its end. BMP data
// without the leading "BM" is unknown here and needs its format named by the caller.
KovaFormat kova_detect(const void* data, size_t size) {
  const BYTE* p = static_cast<const BYTE*>(data);
  if (!p) return KOVA_FORMAT_UNKNOWN;
  if (size >= static_cast<size_t>(kMagSignatureBytes) &&
      std::memcmp(p, kMagSignature, kMagSignatureBytes) == 0)
    return KOVA_FORMAT_MAG;
  if (size >= static_cast<size_t>(kMkiSignatureBytes) &&
      (std::memcmp(p, kMkiSignatureA, kMkiSignatureBytes) == 0 ||
       std::memcmp(p, kMkiSignatureB, kMkiSignatureBytes) == 0))
    return KOVA_FORMAT_MKI;
  if (size >= 2 && p[0] == 'P' && p[1] == 'i') return KOVA_FORMAT_PI;
  if (size >= 2 && p[0] == 'B' && p[1] == 'M') return KOVA_FORMAT_BMP;
  return KOVA_FORMAT_UNKNOWN;
}

int kova_decode(const void* data, size_t size, KovaFormat format, KovaImage* image,
                KovaError* error) {
  if (!image) return Refuse(error, ImageError::kBadArgument);
  // Zeroing comes before decoding so that a failed image has null pixels and can still go to
  // kova_image_free. Pixels the image already held are forgotten, not freed.
  std::memset(image, 0, sizeof *image);
  PictureFacts facts;
  BYTE* pixels = nullptr;
  if (!Decode(data, size, format, &facts, PixelTarget{OwnRows, &pixels}, error)) {
    // The decoder can fail after OwnRows has allocated, for instance on pixel data cut short; if
    // it failed earlier, this frees null, which does nothing.
    std::free(pixels);
    return 0;
  }
  // A MAG picture is decoded over whole flag bytes, then cut to its rectangle. At 16 colours,
  // columns 3 to 12 decode as 16 and keep 10, starting at 3. This changes facts.image.width, so it
  // must precede the copy into *image.
  KeepMagRectangle(&facts, pixels);
  *image = facts.image;
  // Set after the struct copy, which would overwrite it.
  image->pixels = pixels;
  return 1;
}

int kova_probe(const void* data, size_t size, KovaFormat format, int32_t* width, int32_t* height,
               int32_t* colors, KovaError* error) {
  PictureFacts facts;
  if (!Decode(data, size, format, &facts, kProbeOnly, error)) return 0;
  // With null pixels only the width is corrected, so a probe reports the same width as
  // kova_decode.
  KeepMagRectangle(&facts, nullptr);
  if (width) *width = facts.image.width;
  if (height) *height = facts.image.height;
  if (colors) *colors = facts.image.colors;
  return 1;
}

int kova_max_file_size(const void* data, size_t size, KovaFormat format, uint64_t* max_size,
                       KovaError* error) {
  PictureFacts facts;
  if (!Decode(data, size, format, &facts, kProbeOnly, error)) return 0;
  // A bound of 0 means that the data lies too far out. For a 640 x 400 MAG of 16 colours the limit
  // is 4000 + 32000 + 128000 bytes past the palette.
  if (!facts.fileBound) return Refuse(error, ImageError::kBadHeader);
  if (max_size) *max_size = facts.fileBound;
  return 1;
}

void kova_image_free(KovaImage* image) {
  if (!image) return;
  std::free(image->pixels);
  // Clearing the pointer makes a second call harmless.
  image->pixels = nullptr;
}

int kova_encode(const KovaImage* image, KovaFormat format, void** out, size_t* out_size,
                KovaError* error) {
  if (!image || !out || !out_size || !image->pixels) return Refuse(error, ImageError::kBadArgument);
  *out = nullptr;
  *out_size = 0;
  if (image->colors != 16 && image->colors != 256) return Refuse(error, ImageError::kBadArgument);
  if (image->width <= 0 || image->height <= 0) return Refuse(error, ImageError::kBadArgument);
  std::vector<BYTE> bytes;
  ImageError reason = ImageError::kNone;
  int ok;
  // The strings and the vector may throw, and no exception may cross into a C caller.
  try {
    switch (format) {
      case KOVA_FORMAT_MAG: ok = EncodeMag(*image, &bytes, &reason); break;
      case KOVA_FORMAT_PI: ok = EncodePi(*image, &bytes, &reason); break;
      default: return Refuse(error, ImageError::kUnsupported);
    }
  } catch (const std::bad_alloc&) {
    return Refuse(error, ImageError::kOutOfMemory);
  }
  if (!ok) return Refuse(error, reason);
  // The vector's storage dies with this call, so the caller gets a malloc copy that kova_free can
  // release.
  void* buffer = std::malloc(bytes.size());
  if (!buffer) return Refuse(error, ImageError::kOutOfMemory);
  std::memcpy(buffer, bytes.data(), bytes.size());
  *out = buffer;
  *out_size = bytes.size();
  if (error) *error = KOVA_OK;
  return 1;
}

void kova_free(void* buffer) { std::free(buffer); }

int kova_quantize(const uint8_t* rgb, int32_t width, int32_t height, size_t stride,
                  int32_t max_colors, int dither, KovaImage* image, KovaError* error) {
  if (!image) return Refuse(error, ImageError::kBadArgument);
  std::memset(image, 0, sizeof *image);
  // Dividing the stride avoids overflow in width * 3: for a width of 100, a stride of 300 passes
  // and 299 gives 99 and is refused.
  if (!rgb || width <= 0 || height <= 0 || max_colors < 2 || max_colors > 256 ||
      stride / 3 < static_cast<size_t>(width))
    return Refuse(error, ImageError::kBadArgument);
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // The second test keeps stride * height within ptrdiff_t, so row offsets into rgb cannot
  // overflow.
  if (count > kMaxImagePixels || stride > static_cast<size_t>(PTRDIFF_MAX) / static_cast<size_t>(height))
    return Refuse(error, ImageError::kTooLarge);
  auto* pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(count)));
  if (!pixels) return Refuse(error, ImageError::kOutOfMemory);
  const TrueColourPicture picture{rgb, static_cast<ptrdiff_t>(stride), width, height};
  const int entries = QuantiseColours(picture, max_colors, dither != 0, image->palette, pixels, width);
  if (!entries) {
    std::free(pixels);
    return Refuse(error, ImageError::kOutOfMemory);
  }
  image->width = width;
  image->height = height;
  // 16 entries still count as a 16-colour picture, 17 as 256. The format field stays unknown;
  // kova_encode goes by its own argument.
  image->colors = entries <= 16 ? 16 : 256;
  image->pixels = pixels;
  if (error) *error = KOVA_OK;
  return 1;
}

const char* kova_error_text(KovaError error) {
  // A C caller can pass any integer, so the range is checked before the cast.
  if (error < KOVA_OK || error > kLastKovaError) return "unknown error";
  return ImageErrorText(static_cast<ImageError>(error));
}

}  // extern "C"
