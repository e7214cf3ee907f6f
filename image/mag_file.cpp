// MAG files on disk: each is read into memory once and handed to the
// in-memory reader (mag_decoder.cpp); a saved picture is encoded in memory
// (mag_encoder.cpp) and written at once.
#include <vector>

#include "brisa.h"
#include "large_buffer.h"
#include "mag_decoder.h"
#include "mag_encoder.h"

namespace {

constexpr char kMagExtension[] = ".mag";

}  // namespace

int ReadMagHeader(const char* path, BYTE header[32], char* idText, char* comment, int commentMax) {
  std::vector<BYTE> bytes;
  if (!ReadFileBytes(path, kMagHeaderScanBytes, &bytes, nullptr)) return 0;
  return ScanMagHeader(bytes.data(), bytes.size(), header, idText, comment, commentMax);
}

int LoadMagHeader(const char* path, MagHeader* header, char* idText, char* comment, int commentMax) {
  BYTE raw[kMagHeaderBytes];
  int offset = ReadMagHeader(path, raw, idText, comment, commentMax);
  if (offset) ParseMagHeader(raw, offset, header);
  return offset;
}

int LoadMag(const char* path, HDC hdc, DibImage* image, ImageError* error) {
  std::vector<BYTE> bytes;
  if (!ReadFileBytes(path, SIZE_MAX, &bytes, error)) return 0;
  PictureFacts facts;
  DibImageTarget target{hdc, image, kKeepUnusedColours, false};
  if (!DecodeMagBytes(bytes.data(), bytes.size(), &facts, ToPixelTarget(&target), error)) {
    if (target.created) ReleaseDibImage(image);
    return 0;
  }
  image->header.biClrImportant = static_cast<DWORD>(facts.image.colors);
  return 1;
}

int SaveMag(const char* path, HDC, const DibImage* image, const char* idText, const char* comment,
            ImageError* error) {
  MagWriteFields fields{};
  fields.idText = idText;
  fields.comment = comment;
  // 256 colours when a pixel needs them.
  fields.colors256 = image->width > 0 && image->height > 0 &&
                     AnyPixelFrom16(image->bits, image->stride, image->width, image->height);
  std::vector<BYTE> bytes;
  char outPath[MAX_PATH_BYTES];
  if (!EncodeMagBytes(image->bits, image->stride, image->width, image->height, image->colors,
                      fields, &bytes, error))
    return 0;
  // A name that already ends in ".mag", in any case, is written as given.
  MYMAKEPATH(outPath, path, "", "", "", nullptr);
  MYMAKEPATH(outPath, path, nullptr, nullptr, nullptr,
             lstrcmpi(outPath, kMagExtension) == 0 ? nullptr : kMagExtension);
  if (!outPath[0]) return Fail(error, ImageError::kCannotOpen);
  return WriteFileBytes(outPath, bytes, error);
}
