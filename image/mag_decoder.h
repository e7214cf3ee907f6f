// MAG reading: the header reader, the in-memory decoder and the
// whole-buffer routines it is built from (mag_decoder.cpp, which describes
// the file layout), and the file loaders over them (mag_file.cpp).
#pragma once

#include <cstddef>

#include "dib_image.h"
#include "image_error.h"
#include "mag_header.h"
#include "picture_facts.h"

// Copy positions 1..15: a unit with flag p repeats the unit dx units to the
// left and dy rows above it. Entry 0 (new pixel data) copies nothing.
struct CopyPosition {
  int dx, dy;
};
constexpr CopyPosition kCopyPositions[16] = {
    {0, 0},   {-1, 0},  {-2, 0},  {-4, 0},  {0, -1},  {-1, -1}, {0, -2},  {-1, -2},
    {-2, -2}, {0, -4},  {-1, -4}, {-2, -4}, {0, -8},  {-1, -8}, {-2, -8}, {0, -16},
};

// Reads the identification text (32 bytes and a 0, cut before a 0x1A), the
// comment (at most commentMax bytes and a 0) and the 32 header bytes of a MAG
// file. Returns the header's file offset, 0 when the file cannot be read or
// is no MAG file.
int ReadMagHeader(const char* path, BYTE header[32], char* idText, char* comment,
                  int commentMax);
// ReadMagHeader into a MagHeader, with the offsets made file offsets.
int LoadMagHeader(const char* path, MagHeader* header, char* idText, char* comment,
                  int commentMax);
// Decodes a MAG file into a new image (16 or 256 colours; 200-line files get
// every row twice). 1 on success; on failure 0, the reason in *error and
// nothing left allocated.
int LoadMag(const char* path, HDC hdc, DibImage* image, ImageError* error = nullptr);
// LoadMag, and what the file says about itself into *facts.
int LoadMagWithFacts(const char* path, HDC hdc, DibImage* image, PictureFacts* facts,
                     ImageError* error = nullptr);

// Bytes ReadMagHeader needs of a file's start: the header lies below 32768.
constexpr size_t kMagHeaderScanBytes = 32768 + kMagHeaderBytes;

// ReadMagHeader on the first size bytes of a file (the whole file, or at
// least kMagHeaderScanBytes of it), with the reason of a failure.
int ScanMagHeader(const BYTE* data, size_t size, BYTE header[32], char* idText, char* comment,
                  int commentMax, ImageError* error = nullptr);
// Decodes a whole MAG file held in memory: the facts (author: the user-name
// field without its trailing blanks; width: the display rectangle widened to
// whole flag bytes, the rectangle's own columns in pictureLeft and
// pictureWidth; height: rows as shown), then, unless target is kProbeOnly,
// the pixels into target's rows. 1, or 0 with *error.
int DecodeMagBytes(const BYTE* data, size_t size, PictureFacts* facts, const PixelTarget& target,
                   ImageError* error = nullptr);

// The size of the image LoadMag makes from a header: the display rectangle
// widened to whole flag bytes, rows doubled for 200-line files. 0 (with the
// reason) for a rectangle LoadMag refuses.
int MagImageSize(const MagHeader& header, DWORD* width, DWORD* height, ImageError* error = nullptr);
// The display rectangle's columns within that widened span: the first one
// and their number.
void MagRectangleColumns(const MagHeader& header, DWORD* left, DWORD* width);
// Cuts rows a decoder wrote (exactly facts->image.width bytes each; pixels
// null after a probe) to the picture the file means: the columns of
// facts->pictureLeft and pictureWidth, when set, moved to the start of each
// row and image.width made their width. The viewer keeps the widened span;
// the C interface and the plug-ins give the rectangle.
void KeepMagRectangle(PictureFacts* facts, BYTE* pixels);

// offsets[p] = dy(p) * stride + dx(p) * unitBytes; offsets[0] = 0.
void BuildCopyOffsets(LONG stride, LONG unitBytes, LONG offsets[16]);

// Turns flag A (a bit per flag byte) and flag B (the nonzero flag bytes) into
// rows x unitsPerRow / 2 flag bytes at dest, each row XORed with the row above.
// 0 (kTruncated) when flag A or flag B is shorter than the flags need.
int ExpandMagFlags(const BYTE* flagB, DWORD flagBSize, const BYTE* flagA, DWORD flagASize,
                   BYTE* dest, DWORD rows, DWORD unitsPerRow, ImageError* error = nullptr);
// Decode rows of units from the expanded flags and the pixel data into dest
// (rows of stride bytes, stride = unitsPerRow x unit bytes). 0 when the pixel
// data runs out (kTruncated) or a copy reaches above the picture (kBadHeader).
int DecodeMag16(const BYTE* flags, const BYTE* pixels, DWORD pixelSize, BYTE* dest, DWORD rows,
                DWORD unitsPerRow, LONG stride, ImageError* error = nullptr);
int DecodeMag256(const BYTE* flags, const BYTE* pixels, DWORD pixelSize, BYTE* dest,
                 DWORD rows, DWORD unitsPerRow, LONG stride, ImageError* error = nullptr);

// The ways the unit decoding can run: the plain decoder (the reference) and
// the vector decoders, which give the same bytes and the same refusals.
// ExpandMagFlags, DecodeMag16 and DecodeMag256 take the fastest the
// processor has.
enum class MagUnitPath { kScalar, kAvx2, kAvx512 };
constexpr MagUnitPath kMagUnitPaths[] = {MagUnitPath::kScalar, MagUnitPath::kAvx2, MagUnitPath::kAvx512};
const char* MagUnitPathName(MagUnitPath path);
// Whether this processor has the instructions of path.
bool MagUnitPathAvailable(MagUnitPath path);
// ExpandMagFlags through the given path; 0 (kUnsupported) when the
// processor lacks its instructions.
int ExpandMagFlagsWith(MagUnitPath path, const BYTE* flagB, DWORD flagBSize, const BYTE* flagA,
                       DWORD flagASize, BYTE* dest, DWORD rows, DWORD unitsPerRow,
                       ImageError* error = nullptr);
// DecodeMag256 (colors256) or DecodeMag16 through the given path; 0
// (kUnsupported) when the processor lacks its instructions.
int DecodeMagUnits(MagUnitPath path, bool colors256, const BYTE* flags, const BYTE* pixels,
                   DWORD pixelSize, BYTE* dest, DWORD rows, DWORD unitsPerRow, LONG stride,
                   ImageError* error = nullptr);
// Spreads rows 0..rows-1 over 2 x rows rows: row i becomes rows 2i and 2i+1.
void DoubleRows(BYTE* bits, DWORD rows, LONG stride);
