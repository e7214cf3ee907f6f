// MAKI01 reading (the format before MAG): the header reader and the
// in-memory decoder (mki_decoder.cpp, which describes the file layout), and
// the file loader over them.
#pragma once

#include <cstddef>

#include "dib_image.h"
#include "image_error.h"
#include "picture_facts.h"

// The two signatures: rows XORed with the row 2 above (A) or 4 above (B).
constexpr char kMkiSignatureA[] = "MAKI01A ";
constexpr char kMkiSignatureB[] = "MAKI01B ";
constexpr int kMkiSignatureBytes = 8;
constexpr int kMkiIdBytes = 32;      // text block: signature, machine, user name
constexpr int kMkiFlagAOffset = 96;  // after the 48-byte header and the palette

// Extension flag bits.
constexpr WORD kMkiExt200Line = 0x0001;  // every stored row is shown twice
constexpr WORD kMkiExtDigital = 0x0002;  // the 8 fixed digital colours, no palette

// The 16 header fields as loaded.
struct MkiHeader {
  int xorRows;                           // 2 (MAKI01A) or 4 (MAKI01B)
  WORD flagBSize, pixelASize, pixelBSize, extension;
  WORD left, top, right, bottom;         // right and bottom exclusive
};

// The header of a file's first size bytes: 1, or 0 with the reason
// (kNotMki without a signature, kTruncated before the palette ends).
int ScanMkiHeader(const BYTE* data, size_t size, MkiHeader* header, ImageError* error = nullptr);

// Decodes a whole MAKI01 file held in memory: the facts (16 colours;
// author: the user name; width: the rectangle widened to whole cells of 8
// pixels; height: rows as shown, doubled for 200-line pictures), then,
// unless target is kProbeOnly, the pixels into target's rows. The streams'
// sizes must add up to the file's exactly. 1, or 0 with *error.
int DecodeMkiBytes(const BYTE* data, size_t size, PictureFacts* facts, const PixelTarget& target,
                   ImageError* error = nullptr);

// The header of the MAKI01 file at path and its text block (32 bytes and a
// 0, cut before a 0x1A). 1, or 0 when the file cannot be read or is no
// MAKI01 file.
int ReadMkiHeader(const char* path, MkiHeader* header, char idText[kMkiIdBytes + 1]);
// Decodes the MAKI01 file at path into a new image, what the file says about
// itself into *facts. 1, or 0 with *error and nothing left allocated.
int LoadMkiWithFacts(const char* path, HDC hdc, DibImage* image, PictureFacts* facts,
                     ImageError* error = nullptr);
