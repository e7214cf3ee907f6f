// MAG writing: 16-colour pictures in 400-line mode, display rectangle at
// (0, 0). The layout written is described in mag_encoder.cpp.
#pragma once

#include "dib_image.h"
#include "image_error.h"

// The identification text of pictures that did not come from a MAG file:
// signature, machine code and the start of the user-name field.
constexpr char kKovaMagIdText[] = "MAKI02  KOVA >謎<";
// Longest comment written (and kept from a loaded file), without its 0.
constexpr int kMagCommentMax = 448;

// Writes image as a MAG file named path, its extension made ".mag" unless it
// is that already in some case (then the name is kept as given), with the identification text idText (its first 32 bytes) and the
// comment (at most kMagCommentMax bytes). 1 on success; 0 with the reason in
// *error, the target untouched.
int SaveMag(const char* path, HDC hdc, const DibImage* image, const char* idText,
            const char* comment, ImageError* error = nullptr);

// Chooses every unit's flag (stored as nibbles into the zeroed flag area,
// width / 8 bytes per row) and writes the pixel data of the units that copy
// nothing. Pixel values must be below 16. Returns the pixel bytes written.
DWORD EncodeMagUnits(BYTE* flags, BYTE* pixelsOut, const BYTE* src, DWORD rows, DWORD width,
                     LONG stride);
// XORs every flag row with the row above and packs the flags into flag A
// ((rows x unitsPerRow / 2 + 7) / 8 bytes) and flag B, which may lie over
// the flags themselves. Returns the size of flag B.
DWORD EncodeMagFlags(BYTE* flagBOut, BYTE* flagAOut, BYTE* flags, DWORD rows, DWORD unitsPerRow);
