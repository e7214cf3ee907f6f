// Reading Pi files: the header, the comment's author and memo, and the
// decoding of the 16-colour pixel stream, from bytes in memory
// (pi_decoder.cpp) or from a file into a DibImage (pi_file.cpp).
#pragma once

#include <cstddef>
#include <string>

#include "dib_image.h"
#include "image_error.h"
#include "picture_facts.h"

struct PiHeader {
  BYTE mode, n, m, Plane;  // as in the file; Plane = bits per pixel
  char Saver[4];           // the program that wrote the file, no terminator
  WORD Width, Height;
  WORD DataOffset;  // file offset of the palette
};

// Fills header from the file at path: 1, or 0 when the file cannot be
// opened, is not Pi or ends (or has offsets too large) before the header is
// complete.
int ReadPiHeader(const char* path, PiHeader* header);

// The author the reader gives a file without a "User:" line.
constexpr char kPiUnknownAuthor[] = " >謎<";

// The comment's author (kPiUnknownAuthor when it has no "User:" line, else a
// blank and at most 18 bytes of the name) and its memo: the bytes after the
// author line and its line break up to the comment's end, line breaks kept,
// at most maxLength bytes. Both strings are always terminated; author needs
// 20 bytes, memo maxLength + 1.
void ReadPiComment(const char* path, char* author, char* memo, int maxLength);

// Decodes the Pi file at path into a new image (rows of RoundRowBytes(Width)
// pixels, the added columns 0). 1, or 0 with *error; the caller owns the
// image's bitmap on success. biClrImportant is left 0.
int LoadPi(const char* path, HDC hdc, DibImage* image, ImageError* error = nullptr);
// LoadPi, and what the file says about itself into *facts.
int LoadPiWithFacts(const char* path, HDC hdc, DibImage* image, PictureFacts* facts,
                    ImageError* error = nullptr);

// Bytes DecodePiData may read beyond the end of the stream; they must be
// readable (their values do not matter).
constexpr size_t kPiStreamPadding = 64;

// Bytes DecodePiData writes for a width x height picture: its pixels, and
// one more when their number is odd (the final pair's second pixel).
size_t PiPixelBytes(WORD width, WORD height);

// Decodes the stream (size bytes) into pixels, PiPixelBytes long: the
// picture, width pixels a row with nothing between rows. 1, or 0 with
// *error: kTruncated when the stream ends before the picture does,
// kBadHeader for a copy from before the first virtual pixel (possible only
// for widths below 2).
int DecodePiData(const BYTE* data, size_t size, WORD width, WORD height, BYTE* pixels,
                 ImageError* error);

// The header of a file's first size bytes (the whole file, or at least its
// first kPiDataOffsetLimit bytes), with the reason of a failure.
int ParsePiHeader(const BYTE* file, size_t size, PiHeader* header, ImageError* error);
// ReadPiComment on a file's bytes in memory.
void ParsePiComment(const BYTE* data, size_t size, char* author, char* memo, int maxLength);
// The comment a writer stores for author (without the reader's leading
// blank) and memo: "User:", the author, CR LF, then the memo; the memo alone
// when there is no author (null, empty, or the unknown author), so that a
// file without an author line gets none when written again.
std::string PiCommentText(const char* author, const char* memo);
// Decodes a whole Pi file held in memory: the facts (colors 16; author: the
// "User:" name, empty when there is none; comment: the memo), then, unless
// target is kProbeOnly, the pixels into target's rows. 1, or 0 with *error.
int DecodePiBytes(const BYTE* data, size_t size, PictureFacts* facts, const PixelTarget& target,
                  ImageError* error = nullptr);
