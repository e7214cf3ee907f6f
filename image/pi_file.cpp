// Pi files on disk: each is read into memory once and handed to the
// in-memory reader (pi_decoder.cpp); a saved picture is encoded in memory
// (pi_encoder.cpp) and written at once.
#include <cstdlib>
#include <vector>

#include "large_buffer.h"
#include "pi_codes.h"
#include "pi_decoder.h"
#include "pi_encoder.h"

// Loading takes path to bytes to DecodePiBytes, which calls back through a PixelTarget to obtain
// the bitmap's rows; saving runs EncodePiBytes first and touches the disk only if that succeeds.
// The functions share no state, and each byte buffer lives for one call.
int ReadPiHeader(const char* path, PiHeader* header) {
  std::vector<BYTE> bytes;
  return ReadFileBytes(path, kPiDataOffsetLimit, &bytes, nullptr) &&
         ParsePiHeader(bytes.data(), bytes.size(), header, nullptr);
}

void ReadPiComment(const char* path, char* author, char* memo, int maxLength) {
  std::vector<BYTE> bytes;
  // The result is ignored because author and memo must be terminated even when the file cannot be
  // read.
  ReadFileBytes(path, SIZE_MAX, &bytes, nullptr);
  ParsePiComment(bytes.data(), bytes.size(), author, memo, maxLength);
}

int LoadPi(const char* path, HDC hdc, DibImage* image, ImageError* error) {
  PictureFacts facts;
  return LoadPiWithFacts(path, hdc, image, &facts, error);
}

int LoadPiWithFacts(const char* path, HDC hdc, DibImage* image, PictureFacts* facts,
                    ImageError* error) {
  std::vector<BYTE> bytes;
  if (!ReadFileBytes(path, SIZE_MAX, &bytes, error)) return 0;
  DibImageTarget target{hdc, image, 0, true};
  if (!DecodePiBytes(bytes.data(), bytes.size(), facts, ToPixelTarget(&target), error)) {
    // Decoding can fail before or after the bitmap exists, so only a created one is released.
    if (target.created) ReleaseDibImage(image);
    return 0;
  }
  return 1;
}

int SavePi(const char* const* commentRef, const BYTE* bits, const DibImage* image, const char* path,
           ImageError* error, const PictureFacts* source) {
  PiWriteFields fields{};
  // Otherwise the zeros and null saver stay, and the encoder writes its own saver.
  if (source && source->image.format == KOVA_FORMAT_PI) {
    fields.mode = source->image.pi_mode;
    fields.n = source->image.pi_n;
    fields.m = source->image.pi_m;
    fields.saver = source->image.pi_saver;
  }
  std::vector<BYTE> bytes;
  // With biWidth 640 and width 638, values of 16 or more in columns 638 and 639 become 0 instead
  // of failing.
  return EncodePiBytes(bits, image->header.biWidth, std::abs(image->header.biHeight), image->width,
                       image->colors, commentRef ? *commentRef : nullptr, fields, &bytes, error) &&
         WriteFileBytes(path, bytes, error);
}
