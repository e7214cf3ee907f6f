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
  PictureFacts facts;
  return LoadMagWithFacts(path, hdc, image, &facts, error);
}

int LoadMagWithFacts(const char* path, HDC hdc, DibImage* image, PictureFacts* facts,
                     ImageError* error) {
  std::vector<BYTE> bytes;
  if (!ReadFileBytes(path, SIZE_MAX, &bytes, error)) return 0;
  DibImageTarget target{hdc, image, kKeepUnusedColours, false};
  if (!DecodeMagBytes(bytes.data(), bytes.size(), facts, ToPixelTarget(&target), error)) {
    if (target.created) ReleaseDibImage(image);
    return 0;
  }
  image->header.biClrImportant = static_cast<DWORD>(facts->image.colors);
  return 1;
}

int SaveMag(const char* path, HDC, const DibImage* image, const char* idText, const char* comment,
            ImageError* error, const PictureFacts* source) {
  MagWriteFields fields{};
  fields.idText = idText;
  fields.comment = comment;
  // 256 colours when a pixel needs them, or when the picture came from a
  // 256-colour file (its colour table is kept whole).
  fields.colors256 = image->width > 0 && image->height > 0 &&
                     AnyPixelFrom16(image->bits, image->stride, image->width, image->height);
  if (source && (source->image.format == KOVA_FORMAT_MAG || source->image.format == KOVA_FORMAT_MKI)) {
    const KovaImage& was = source->image;
    fields.colors256 = fields.colors256 || was.colors == 256;
    fields.machineCode = was.machine_code;
    fields.machineFlag = was.machine_flag;
    fields.left = static_cast<WORD>(was.display_left);
    fields.top = static_cast<WORD>(was.display_top);
    fields.line200 = was.line200 != 0;
  }
  std::vector<BYTE> bytes;
  char outPath[MAX_PATH_BYTES];
  auto encode = [&] {
    return EncodeMagBytes(image->bits, image->stride, image->width, image->height, image->colors,
                          fields, &bytes, error);
  };
  int encoded = encode();
  // Rows drawn over since loading may no longer come in pairs: then every
  // row is stored (400 lines) rather than the save failing.
  if (!encoded && fields.line200) {
    fields.line200 = false;
    encoded = encode();
  }
  if (!encoded) return 0;
  // A name that already ends in ".mag", in any case, is written as given.
  MYMAKEPATH(outPath, path, "", "", "", nullptr);
  MYMAKEPATH(outPath, path, nullptr, nullptr, nullptr,
             lstrcmpi(outPath, kMagExtension) == 0 ? nullptr : kMagExtension);
  if (!outPath[0]) return Fail(error, ImageError::kCannotOpen);
  return WriteFileBytes(outPath, bytes, error);
}
