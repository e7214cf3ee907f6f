// MAG writing: 16- and 256-colour pictures, 400- or 200-line mode, into
// bytes in memory (mag_encoder.cpp, which describes the layout) and as a
// file (SaveMag, mag_file.cpp).
#pragma once

#include <cstddef>
#include <vector>

#include "dib_image.h"
#include "image_error.h"
#include "picture_facts.h"

// The identification text of pictures that did not come from a MAG file:
// signature, machine code and the start of the user-name field.
constexpr char kKovaMagIdText[] = "MAKI02  KOVA >謎<";
// Longest comment written (and kept from a loaded file), without its 0.
constexpr int kMagCommentMax = 448;

// Writes image as a MAG file named path, its extension made ".mag" unless it
// is that in some case already (the name is then kept as given), with the
// identification text idText (its first 32 bytes) and the comment (at most
// kMagCommentMax bytes): 256 colours when a pixel is 16 or more, else 16;
// 400 lines, display rectangle at (0, 0). A picture that came from a MAG file
// (source, its facts) keeps that file's machine code, display place, 200-line
// mode (while its rows still come in pairs) and 256 colours. 1 on success; 0
// with the reason in *error, the target untouched.
int SaveMag(const char* path, HDC hdc, const DibImage* image, const char* idText,
            const char* comment, ImageError* error = nullptr,
            const PictureFacts* source = nullptr);

// Chooses every unit's flag (stored as nibbles into the zeroed flag area,
// width / 8 bytes per row) and writes the pixel data of the units that copy
// nothing. Pixel values must be below 16. Returns the pixel bytes written.
DWORD EncodeMagUnits(BYTE* flags, BYTE* pixelsOut, const BYTE* src, DWORD rows, DWORD width,
                     LONG stride);
// XORs every flag row with the row above and packs the flags into flag A
// ((rows x unitsPerRow / 2 + 7) / 8 bytes) and flag B, which may lie over
// the flags themselves. Returns the size of flag B.
DWORD EncodeMagFlags(BYTE* flagBOut, BYTE* flagAOut, BYTE* flags, DWORD rows, DWORD unitsPerRow);

// What a MAG file states besides its pixels and palette.
struct MagWriteFields {
  const char* idText = nullptr;   // first 32 bytes; without the signature: kKovaMagIdText
  const char* comment = nullptr;  // at most kMagCommentMax bytes written
  BYTE machineCode = 0, machineFlag = 0;
  WORD left = 0, top = 0;  // left is moved down to a whole flag byte
  bool colors256 = false;  // else pixels must be below 16
  bool line200 = false;    // rows come in equal pairs, every other one is stored
};

// The bytes of a MAG file of the w x h picture at bits (rows stride apart)
// with the colour table colors (16 or 256 entries used) into *out. 1, or 0
// with *error: kBadWidth (a width whose stored rows, widened to whole flag
// bytes, are under 8 or over 65536 pixels), kUnsupported (fewer than 8 rows;
// 200 lines: rows not in equal pairs), kTooLarge, kTooManyColors,
// kOutOfMemory. The rows are stored widened; the rectangle keeps w.
int EncodeMagBytes(const BYTE* bits, ptrdiff_t stride, LONG w, LONG h, const RGBQUAD* colors,
                   const MagWriteFields& fields, std::vector<BYTE>* out, ImageError* error = nullptr);
// Whether a pixel of the w x h picture at bits is 16 or more.
bool AnyPixelFrom16(const BYTE* bits, ptrdiff_t stride, LONG w, LONG h);
