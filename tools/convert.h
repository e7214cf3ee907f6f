// The converter's core: a picture read from a MAG, Pi, MKI, BMP or PNG file, with
// the texts the formats carry, and written to any of them again. MAG, Pi and
// BMP are read and MAG and Pi written by the system's own codecs, so a
// converted picture is exactly what the viewer shows and saves.
#pragma once

#include <string>

#include "dib_image.h"
#include "mag_encoder.h"
#include "mag_header.h"
#include "png_file.h"

enum class FileKind { kUnknown, kMag, kPi, kBmp, kPng, kMki };  // MKI: read only

// The kind a file name's extension (any case) names.
FileKind KindOfPath(const char* path);

// Texts are CP932, as the files hold them.
constexpr int kIdTextBytes = kMagIdBytes;  // MAG identification block
constexpr int kCommentMax = kMagCommentMax;  // longest MAG comment or Pi memo kept
constexpr int kAuthorBytes = 20;  // Pi author buffer (a blank and 18 bytes, and the 0)

struct Picture {
  DibImage image{};
  FileKind kind = FileKind::kUnknown;  // of the file it was read from
  int colorCount = 0;                  // meaningful colour entries, as the viewer counts them
  char idText[kIdTextBytes + 1] = {};  // MAG, MKI: identification text, trailing blanks removed
  char comment[kCommentMax + 1] = {};  // MAG: comment
  char author[kAuthorBytes] = {};      // Pi: author with its leading blank
  char memo[kCommentMax + 1] = {};     // Pi: memo
  int aspectN = 0, aspectM = 0;        // Pi: the pixels' aspect, width:height
};

// Texts given for the written file (CP932), null when not given. MAG: author
// is the user name of the identification text, comment the comment. Pi: the
// two form the file's comment.
struct TextOverrides {
  const char* author = nullptr;
  const char* comment = nullptr;
};

// Reads path into picture (an empty record); a true-colour PNG is reduced
// to a palette as reduction says. 1 on success; 0 with a short reason,
// nothing left allocated.
int ReadPicture(const char* path, HDC hdc, Picture* picture, std::string* reason,
                const ColourReduction& reduction = {});

// Reduces a palette picture to at most colours entries (16 or 256) as a
// true-colour one is reduced (colour_quantiser.h), when a pixel uses an
// entry at or beyond that count; a picture whose pixels all lie within it is
// left as it is. The colour count follows. 1 on success; 0 with the reason.
int ReduceColours(Picture* picture, int colours, bool dither, std::string* reason);

// The most colours a file of kind holds: 16 for Pi, else 256.
int MaxColoursOf(FileKind kind);

// Writes picture to path in the format its extension names. The file
// appears only when it is complete; a failure leaves any earlier file of
// that name untouched. 1 on success; 0 with a short reason.
int WritePicture(const char* path, HDC hdc, const Picture& picture, const TextOverrides& texts,
                 std::string* reason);

void ReleasePicture(Picture* picture);

// The information view of a file: its size and colour count, author and
// memo, and for MAG, Pi and MKI the header fields and the palette, as CP932
// lines ended by "\n". 1 on success; 0 with a short reason.
int DescribePicture(const char* path, HDC hdc, std::string* text, std::string* reason);
