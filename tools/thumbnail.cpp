// Thumbnails: the file's bytes go through the in-memory codecs (the format
// by signature, so a picture under any name is read), are scaled by area
// averaging and leave through libpng's simplified writer. Paths are the
// host's, in whatever bytes the file manager gives: no CP932 conversion.
#include "thumbnail.h"

#include <png.h>
#include <sys/types.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "kernel/file_replace.h"
#include "pixel_aspect.h"

namespace {

int Refuse(std::string* reason, const std::string& text) {
  if (reason) *reason = text;
  return 0;
}

// How much of source cell i (of sourceCount) output cell o (of count)
// covers, in units of 1 / (sourceCount * count) of the whole length.
uint64_t Overlap(int64_t o, int64_t count, int64_t i, int64_t sourceCount) {
  int64_t low = std::max(o * sourceCount, i * count);
  int64_t high = std::min((o + 1) * sourceCount, (i + 1) * count);
  return high > low ? static_cast<uint64_t>(high - low) : 0;
}

// The first source cell output cell o covers.
int64_t FirstCovered(int64_t o, int64_t count, int64_t sourceCount) { return o * sourceCount / count; }

// A new thumbnail is readable by its owner only, as thumbnails of a user's
// files are kept.
constexpr mode_t kThumbnailMode = 0600;

}  // namespace

void FitWithin(int32_t width, int32_t height, int32_t size, int32_t* fitWidth,
               int32_t* fitHeight) {
  *fitWidth = width;
  *fitHeight = height;
  if (width <= size && height <= size) return;
  if (width >= height) {
    *fitWidth = size;
    *fitHeight = static_cast<int32_t>(std::max<int64_t>(1, (int64_t{height} * size + width / 2) / width));
  } else {
    *fitHeight = size;
    *fitWidth = static_cast<int32_t>(std::max<int64_t>(1, (int64_t{width} * size + height / 2) / height));
  }
}

RgbPicture ScalePicture(const KovaImage& image, int32_t width, int32_t height) {
  RgbPicture out;
  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<size_t>(width) * height * 3);
  const int64_t sw = image.width, sh = image.height;
  // Each row of the source is first reduced to the output's columns, then
  // the rows are combined; the weights are whole numbers.
  std::vector<uint64_t> columns(static_cast<size_t>(width) * 3);
  std::vector<uint64_t> sums(static_cast<size_t>(width) * 3);
  for (int oy = 0; oy < height; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int64_t sy = FirstCovered(oy, height, sh); sy < sh && sy * height < (oy + 1) * sh; ++sy) {
      const uint64_t wy = Overlap(oy, height, sy, sh);
      const uint8_t* row = image.pixels + static_cast<size_t>(sy) * sw;
      std::fill(columns.begin(), columns.end(), 0);
      for (int ox = 0; ox < width; ++ox)
        for (int64_t sx = FirstCovered(ox, width, sw); sx < sw && sx * width < (ox + 1) * sw; ++sx) {
          const uint64_t wx = Overlap(ox, width, sx, sw);
          for (int c = 0; c < 3; ++c) columns[ox * 3 + c] += wx * image.palette[row[sx]][c];
        }
      for (size_t i = 0; i < sums.size(); ++i) sums[i] += wy * columns[i];
    }
    // Every output pixel's weights add up to sw * sh.
    const uint64_t whole = static_cast<uint64_t>(sw) * sh;
    for (size_t i = 0; i < sums.size(); ++i)
      out.rgb[static_cast<size_t>(oy) * width * 3 + i] = static_cast<uint8_t>((sums[i] + whole / 2) / whole);
  }
  return out;
}

int WriteThumbnail(const char* in, const char* out, int32_t size, std::string* reason) {
  std::ifstream file(in, std::ios::binary);
  if (!file) return Refuse(reason, "cannot open the file");
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return Refuse(reason, "cannot read the file");

  KovaImage image{};
  KovaError error = KOVA_OK;
  if (!kova_decode(bytes.data(), bytes.size(), KOVA_FORMAT_UNKNOWN, &image, &error))
    return Refuse(reason, error == KOVA_UNSUPPORTED ? "not a MAG, Pi, MKI or BMP picture"
                                                    : kova_error_text(error));
  // A Pi picture of pixels that are not square fits as it is shown.
  int32_t shownWidth = image.width, shownHeight = image.height;
  if (image.format == KOVA_FORMAT_PI)
    AspectSize(image.width, image.height, image.pi_n, image.pi_m, &shownWidth, &shownHeight);
  int32_t width = 0, height = 0;
  FitWithin(shownWidth, shownHeight, size, &width, &height);
  RgbPicture picture = ScalePicture(image, width, height);
  kova_image_free(&image);

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t pngSize = 0;
  if (!png_image_write_get_memory_size(png, pngSize, 0, picture.rgb.data(), 0, nullptr))
    return Refuse(reason, png.message);
  std::vector<uint8_t> encoded(pngSize);
  if (!png_image_write_to_memory(&png, encoded.data(), &pngSize, 0, picture.rgb.data(), 0, nullptr))
    return Refuse(reason, png.message);
  // In place, not replaced: a file manager may hold the output open and
  // read the thumbnail through that handle.
  if (!WriteInPlace(out, encoded.data(), pngSize, kThumbnailMode))
    return Refuse(reason, "cannot write the thumbnail");
  return 1;
}
