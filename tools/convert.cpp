// The converter's core. Reading goes through the viewer's own loading front
// and header readers, writing through the system's encoders; PNG is the one
// format of the converter's own (png_file.cpp). Every file is written
// through the platform's file calls, which replace the target only when the
// file is complete.
#include "convert.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "colour_quantiser.h"
#include "dib_exchange.h"
#include "host.h"
#include "messages.h"
#include "image_error.h"
#include "image_loader.h"
#include "kernel/file_replace.h"
#include "large_buffer.h"
#include "mag_decoder.h"
#include "mag_encoder.h"
#include "mki_decoder.h"
#include "pi_decoder.h"
#include "pi_encoder.h"
#include "png_file.h"
#include "true_colour_bmp.h"

namespace {

// The author a Pi file without an author line has.
constexpr int kMagAuthorMax = kIdTextBytes - kMagUserNameStart - 1;  // after its leading blank
constexpr int kPiAuthorMax = 18;      // what the Pi reader keeps of an author line
constexpr int kInfoCommentMax = 512;  // the information view shows longer texts
constexpr BYTE kCommentEnd = 0x1A;    // ends MAG and Pi comments
constexpr int kPiMaxPlane = 8;

int Refuse(std::string* reason, const char* text) {
  if (reason) *reason = text;
  return 0;
}

// A file that could not be opened: a member of an archive says why.
int RefuseUnopened(const char* path, std::string* reason) {
  char problem[128];
  if (ArchiveProblem(path, problem, sizeof problem)) return Refuse(reason, problem);
  return Refuse(reason, ImageErrorText(ImageError::kCannotOpen));
}

const char* FinalComponent(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The whole file; false when it cannot be read, with *why (when given) saying
// whether it could not be opened or is too large.
bool ReadWholeFile(const char* path, std::vector<BYTE>& bytes, ImageError* why = nullptr) {
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return Fail(why, ImageError::kCannotOpen);
  LONG size = FileLength(file);
  bool ok = size >= 0 || Fail(why, ImageError::kTooLarge);
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = size == 0 || _hread(file, bytes.data(), size) == size;
  }
  _lclose(file);
  return ok;
}

// Writes the whole file; 0 when it cannot, with the reason (the cause the
// host gave when it is one the user can act on).
int WriteWholeFile(const char* path, const std::vector<BYTE>& bytes, std::string* reason) {
  HFILE file = _lcreat(path, 0);
  if (file == HFILE_ERROR)
    return Refuse(reason, ImageErrorText(WriteError(errno, ImageError::kWriteFailed)));
  LONG size = static_cast<LONG>(bytes.size());
  bool written = _hwrite(file, bytes.data(), size) == size;
  if (_lclose(file) == 0 && written) return 1;
  return Refuse(reason, ImageErrorText(WriteError(errno, ImageError::kWriteFailed)));
}

// The reason an encoder gave, said for the format it refused it for.
const char* EncoderReason(ImageError error, FileKind kind) {
  bool mag = kind == FileKind::kMag;
  switch (error) {
    case ImageError::kTooManyColors:  // MAG takes 256 colours: only Pi refuses them
      return "more than 16 colours for Pi";
    case ImageError::kBadWidth:
      return mag ? "width MAG cannot store (rows widened to whole flag bytes must be 8 to 65532 pixels)"
                 : "width the format cannot store";
    case ImageError::kNone: return "cannot write the file";
    default: return ImageErrorText(error);
  }
}

// Drops trailing blanks and control bytes from the user-name field, as the
// viewer does with every identification text it reads.
void TrimIdText(char* idText) {
  for (int i = kIdTextBytes; i >= kMagUserNameStart; --i) {
    if (static_cast<BYTE>(idText[i]) > 0x20) break;
    idText[i] = 0;
  }
}

bool HasByteBelow(const char* text, BYTE limit) {
  for (; *text; ++text)
    if (static_cast<BYTE>(*text) < limit) return true;
  return false;
}

int CheckAuthor(const char* author, int maxBytes, std::string* reason) {
  char text[64];
  if (static_cast<int>(std::strlen(author)) > maxBytes) {
    std::snprintf(text, sizeof text, "author longer than %d bytes in Shift-JIS", maxBytes);
    return Refuse(reason, text);
  }
  if (HasByteBelow(author, 0x20)) return Refuse(reason, "author holds control characters");
  return 1;
}

int CheckComment(const char* comment, std::string* reason) {
  char text[64];
  if (static_cast<int>(std::strlen(comment)) > kCommentMax) {
    std::snprintf(text, sizeof text, "comment longer than %d bytes in Shift-JIS", kCommentMax);
    return Refuse(reason, text);
  }
  if (std::strchr(comment, kCommentEnd)) return Refuse(reason, "comment holds the byte 0x1A");
  return 1;
}

int WriteMag(const char* path, HDC hdc, const Picture& picture, const TextOverrides& texts,
             std::string* reason) {
  char idText[kIdTextBytes + 1] = {};
  std::snprintf(idText, sizeof idText, "%s",
                picture.kind == FileKind::kMag || picture.kind == FileKind::kMki ? picture.idText
                                                                                 : kKovaMagIdText);
  if (texts.author) {
    if (!CheckAuthor(texts.author, kMagAuthorMax, reason)) return 0;
    // The user name keeps the leading blank the default name has.
    for (int i = static_cast<int>(std::strlen(idText)); i < kMagUserNameStart; ++i) idText[i] = ' ';
    idText[kMagUserNameStart] = ' ';
    std::snprintf(idText + kMagUserNameStart + 1, sizeof idText - kMagUserNameStart - 1, "%s",
                  texts.author);
  }
  const char* comment = picture.kind == FileKind::kMag ? picture.comment : "";
  if (texts.comment) {
    if (!CheckComment(texts.comment, reason)) return 0;
    comment = texts.comment;
  }
  // SaveMag writes the name as given (its extension is ".mag" in some case),
  // through the platform's atomic file calls.
  ImageError error = ImageError::kNone;
  if (SaveMag(path, hdc, &picture.image, idText, comment, &error)) return 1;
  return Refuse(reason, EncoderReason(error, FileKind::kMag));
}

int WritePi(const char* path, const Picture& picture, const TextOverrides& texts,
            std::string* reason) {
  bool fromPi = picture.kind == FileKind::kPi;
  char author[kAuthorBytes + 1];  // as the reader gives it: with a leading blank
  std::snprintf(author, sizeof author, "%s", fromPi ? picture.author : kPiUnknownAuthor);
  if (texts.author) {
    if (!CheckAuthor(texts.author, kPiAuthorMax, reason)) return 0;
    std::snprintf(author, sizeof author, " %s", texts.author);
  }
  const char* memo = fromPi ? picture.memo : "";
  if (texts.comment) {
    if (!CheckComment(texts.comment, reason)) return 0;
    memo = texts.comment;
  }
  // Without an author and a memo the file gets no comment at all, as the
  // encoder writes a picture that never had one.
  const std::string comment = PiCommentText(author[0] == ' ' ? author + 1 : author, memo);
  const char* commentText = comment.empty() ? nullptr : comment.c_str();
  ImageError error = ImageError::kNone;
  if (SavePi(commentText ? &commentText : nullptr, picture.image.bits, &picture.image, path,
             &error))
    return 1;
  return Refuse(reason, EncoderReason(error, FileKind::kPi));
}

// An 8-bit BMP file: the packed DIB the clipboard would get, behind a file
// header.
int WriteBmp(const char* path, const Picture& picture, std::string* reason) {
  const DibImage& image = picture.image;
  HGLOBAL dib = BuildClipboardDib(&image, 0, 0, image.width - 1, image.height - 1);
  const BYTE* packed = dib ? static_cast<const BYTE*>(GlobalLock(dib)) : nullptr;
  if (!packed) {
    if (dib) GlobalFree(dib);
    return Refuse(reason, ImageErrorText(ImageError::kOutOfMemory));
  }
  constexpr DWORD kTableBytes = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
  DWORD size = kTableBytes + DWORD{RoundRowBytes(static_cast<uint16_t>(image.width))} *
                                 static_cast<DWORD>(image.height);
  BITMAPFILEHEADER fileHeader{kBitmapFileType, DWORD{sizeof fileHeader} + size, 0, 0,
                              DWORD{sizeof fileHeader} + kTableBytes};
  std::vector<BYTE> bytes(sizeof fileHeader + size);
  std::memcpy(bytes.data(), &fileHeader, sizeof fileHeader);
  std::memcpy(bytes.data() + sizeof fileHeader, packed, size);
  GlobalUnlock(dib);
  GlobalFree(dib);
  return WriteWholeFile(path, bytes, reason);
}

int WritePngFile(const char* path, const Picture& picture, std::string* reason) {
  // The palette has the colour count's entries, more only when a pixel uses
  // an entry beyond it (a Pi file of fewer than 4 planes may).
  const DibImage& image = picture.image;
  int entries = picture.colorCount;
  // Nothing to look for past 256 entries, nor past 16 when no index reaches 16.
  const bool scan = entries < 256 &&
                    (entries != 16 || UsesHighIndexes(image.bits, image.height, image.width, image.stride));
  for (LONG y = 0; scan && y < image.height; ++y) {
    const BYTE* row = image.bits + static_cast<size_t>(y) * image.stride;
    for (LONG x = 0; x < image.width; ++x)
      if (row[x] >= entries) entries = row[x] + 1;
  }
  std::vector<BYTE> bytes;
  if (!EncodePng(image, entries, bytes, reason, picture.aspectN, picture.aspectM)) return 0;
  return WriteWholeFile(path, bytes, reason);
}

void AppendLine(std::string& text, const char* line) {
  text += line;
  text += '\n';
}

// Four entries "%3i:%02x,%02x,%02x" to a line, from the image's colour table.
void AppendPalette(std::string& text, const DibImage& image, int entries) {
  AppendLine(text, Tr("●パレット(R,G,B)"));
  char entry[32];
  for (int i = 0; i < entries && i < 256; ++i) {
    const RGBQUAD& c = image.colors[i];
    std::snprintf(entry, sizeof entry, "%3i:%02x,%02x,%02x  ", i, c.rgbRed, c.rgbGreen, c.rgbBlue);
    text += entry;
    if ((i + 1) % 4 == 0) text += '\n';
  }
  if (entries % 4) text += '\n';
}

void DescribeMag(const char* path, const Picture& picture, std::string& text) {
  MagHeader h{};
  char idText[kIdTextBytes + 2] = {};
  char comment[kInfoCommentMax + 2] = {};
  if (!LoadMagHeader(path, &h, idText, comment, kInfoCommentMax)) return;
  // Machine code and user name, without the blanks that pad the field.
  std::string author = idText + 8;
  author.erase(author.find_last_not_of(' ') + 1);
  text += Tr("●作者   ");
  AppendLine(text, author.c_str());
  text += Tr("●メモ   ");
  AppendLine(text, comment);
  char line[128];
  AppendLine(text, Tr("●ＭＡＧヘッダー"));
  std::snprintf(line, sizeof line, "machine      Code:%02x, Flag:%02x", h.machineCode,
                h.machineFlag);
  AppendLine(text, line);
  std::snprintf(line, sizeof line, "screenMode   %02x", h.screenMode);
  AppendLine(text, line);
  std::snprintf(line, sizeof line, "Display      %03i,%03i - %03i,%03i", h.displayLeft,
                h.displayTop, h.displayRight, h.displayBottom);
  AppendLine(text, line);
  std::snprintf(line, sizeof line, "aFlgOff      %05lx(Size:%lx)",
                static_cast<unsigned long>(h.aFlgOff),
                static_cast<unsigned long>(h.bFlgOff - h.aFlgOff));
  AppendLine(text, line);
  std::snprintf(line, sizeof line, "bFlgOff      %05lx(Size:%lx)",
                static_cast<unsigned long>(h.bFlgOff), static_cast<unsigned long>(h.bFlgSize));
  AppendLine(text, line);
  std::snprintf(line, sizeof line, "pixelOff     %05lx(Size:%lx)",
                static_cast<unsigned long>(h.pixelOff), static_cast<unsigned long>(h.pixelSize));
  AppendLine(text, line);
  AppendPalette(text, picture.image, picture.colorCount);
}

void DescribePi(const char* path, const Picture& picture, std::string& text) {
  PiHeader h{};
  if (!ReadPiHeader(path, &h)) return;
  char author[kAuthorBytes] = {};
  char memo[kInfoCommentMax + 1] = {};
  ReadPiComment(path, author, memo, kInfoCommentMax);
  text += Tr("●作者   ");
  AppendLine(text, author[0] == ' ' ? author + 1 : author);
  text += Tr("●メモ   ");
  AppendLine(text, memo);
  char line[128];
  AppendLine(text, Tr("●Ｐｉヘッダー"));
  std::snprintf(line, sizeof line, "mode    %02x", h.mode);
  AppendLine(text, line);
  std::snprintf(line, sizeof line, "n/m     %i/%i", h.n, h.m);
  AppendLine(text, line);
  std::snprintf(line, sizeof line, "Saver   %c%c%c%c", h.Saver[0], h.Saver[1], h.Saver[2],
                h.Saver[3]);
  AppendLine(text, line);
  std::snprintf(line, sizeof line, "Plane   %i", h.Plane);
  AppendLine(text, line);
  std::snprintf(line, sizeof line, "Width   %i", h.Width);
  AppendLine(text, line);
  std::snprintf(line, sizeof line, "Height  %i", h.Height);
  AppendLine(text, line);
  AppendPalette(text, picture.image, picture.colorCount);
}

void DescribeMki(const char* path, const Picture& picture, std::string& text) {
  MkiHeader h{};
  char idText[kMkiIdBytes + 1] = {};
  if (!ReadMkiHeader(path, &h, idText)) return;
  std::string author = idText + kMkiSignatureBytes;
  author.erase(author.find_last_not_of(' ') + 1);
  text += Tr("●作者   ");
  AppendLine(text, author.c_str());
  char line[128];
  AppendLine(text, Tr("●ＭＫＩヘッダー"));
  std::snprintf(line, sizeof line, "type         %s", h.xorRows == 2 ? "MAKI01A" : "MAKI01B");
  AppendLine(text, line);
  std::snprintf(line, sizeof line, "extension    %04x", h.extension);
  AppendLine(text, line);
  std::snprintf(line, sizeof line, "Display      %03u,%03u - %03u,%03u", h.left, h.top, h.right - 1u,
                h.bottom - 1u);
  AppendLine(text, line);
  std::snprintf(line, sizeof line, "flag B       Size:%x", h.flagBSize);
  AppendLine(text, line);
  std::snprintf(line, sizeof line, "pixel A/B    Size:%x/%x", h.pixelASize, h.pixelBSize);
  AppendLine(text, line);
  AppendPalette(text, picture.image, picture.colorCount);
}

// Whether path names an existing file that saving leaves alone (one this
// process may not write, or one without any write bit, for root too): the
// converter says why before it converts.
bool IsReadOnlyFile(const char* path) {
  std::string hostPath;
  return host::ResolvePath(path, hostPath, host::PathUse::kCreate) && IsWriteProtected(hostPath);
}

// Cuts image to width columns from left (a MAG picture is decoded over its
// rectangle widened to whole flag bytes; the converter gives the rectangle).
// 0 when there is no memory for the cut image, which is then released.
int KeepColumns(HDC hdc, DibImage* image, LONG left, LONG width) {
  if (width >= image->width) return 1;
  DibImage cut{};
  std::memcpy(cut.colors, image->colors, sizeof cut.colors);
  if (!CreateDibImage(hdc, &cut, width, image->height, 1)) {
    ReleaseDibImage(image);
    return 0;
  }
  for (LONG y = 0; y < image->height; ++y)
    std::memcpy(cut.bits + y * cut.stride, image->bits + y * image->stride + left, static_cast<size_t>(width));
  cut.header.biClrImportant = image->header.biClrImportant;
  ReleaseDibImage(image);
  *image = cut;
  return 1;
}

}  // namespace

FileKind KindOfPath(const char* path) {
  const char* name = FinalComponent(path);
  const char* dot = std::strrchr(name, '.');
  if (!dot || dot == name) return FileKind::kUnknown;
  static const struct {
    const char* ext;
    FileKind kind;
  } kExtensions[] = {{".mag", FileKind::kMag},
                     {".pi", FileKind::kPi},
                     {".bmp", FileKind::kBmp},
                     {".png", FileKind::kPng},
                     {".mki", FileKind::kMki}};
  for (const auto& e : kExtensions)
    if (lstrcmpi(dot, e.ext) == 0) return e.kind;
  return FileKind::kUnknown;
}

int ReduceColours(Picture* picture, int colours, bool dither, std::string* reason) {
  DibImage& image = picture->image;
  const size_t width = static_cast<size_t>(image.width), height = static_cast<size_t>(image.height);
  bool fits = true;
  for (size_t y = 0; y < height && fits; ++y) {
    const BYTE* row = image.bits + y * image.stride;
    fits = std::all_of(row, row + width, [&](BYTE index) { return index < colours; });
  }
  if (fits) return 1;
  std::vector<uint8_t> rgb(width * height * 3);
  for (size_t y = 0; y < height; ++y)
    for (size_t x = 0; x < width; ++x) {
      const RGBQUAD& c = image.colors[image.bits[y * image.stride + x]];
      uint8_t* out = &rgb[(y * width + x) * 3];
      out[0] = c.rgbRed;
      out[1] = c.rgbGreen;
      out[2] = c.rgbBlue;
    }
  uint8_t palette[256][3] = {};
  const TrueColourPicture truePicture{rgb.data(), static_cast<ptrdiff_t>(width * 3), image.width, image.height};
  // The indexes go straight into the image's rows; its colour table follows.
  const int entries = QuantiseColours(truePicture, colours, dither, palette, image.bits, image.stride);
  if (!entries) return Refuse(reason, ImageErrorText(ImageError::kOutOfMemory));
  std::memset(image.colors, 0, sizeof image.colors);
  for (int i = 0; i < entries; ++i) image.colors[i] = RGBQUAD{palette[i][2], palette[i][1], palette[i][0], 0};
  picture->colorCount = entries > 16 ? 256 : 16;
  image.header.biClrImportant = static_cast<DWORD>(picture->colorCount);
  return 1;
}

int MaxColoursOf(FileKind kind) { return kind == FileKind::kPi ? 16 : 256; }

int ReadPicture(const char* path, HDC hdc, Picture* picture, std::string* reason,
                const ColourReduction& reduction) {
  picture->kind = KindOfPath(path);
  DibImage& image = picture->image;
  if (picture->kind == FileKind::kUnknown)
    return Refuse(reason, ImageErrorText(ImageError::kUnknownExtension));
  if (picture->kind == FileKind::kPng || picture->kind == FileKind::kBmp) {
    std::vector<BYTE> bytes;
    ImageError error = ImageError::kNone;
    if (!ReadWholeFile(path, bytes, &error))
      return error == ImageError::kCannotOpen ? RefuseUnopened(path, reason)
                                              : Refuse(reason, ImageErrorText(error));
    if (picture->kind == FileKind::kPng) {
      if (!DecodePng(bytes.data(), bytes.size(), hdc, &image, reason, reduction)) return 0;
      picture->colorCount = static_cast<int>(image.header.biClrImportant);
      return 1;
    }
    // A true-colour BMP file is taken as a true-colour PNG is; others are
    // read by the viewer's loader below.
    std::vector<BYTE> rgb;
    LONG width = 0, height = 0;
    bool reduced = false;
    if (ReadTrueColourBmp(bytes.data(), bytes.size(), &rgb, &width, &height)) {
      if (!TrueColourImage(rgb, width, height, reduction.colours, reduction.dither, hdc, &image, &reduced, &error))
        return Refuse(reason, ImageErrorText(error));
      picture->colorCount = static_cast<int>(image.header.biClrImportant);
      return 1;
    }
  }
  ImageError error = ImageError::kNone;
  if (!LoadImageByExtension(path, hdc, &image, &error)) {
    image.bitmap = 0;
    if (error == ImageError::kCannotOpen) return RefuseUnopened(path, reason);
    return Refuse(reason,
                  error == ImageError::kNone ? "cannot read the file" : ImageErrorText(error));
  }
  // The colour count as the viewer sets it after loading, with the texts it
  // keeps for saving.
  if (picture->kind == FileKind::kMag) {
    BYTE header[32] = {};
    picture->colorCount = 16;
    if (int offset = ReadMagHeader(path, header, picture->idText, picture->comment, kCommentMax)) {
      if (header[3] & kScreenMode256) picture->colorCount = 256;
      TrimIdText(picture->idText);
      MagHeader h;
      ParseMagHeader(header, offset, &h);
      DWORD left, width;
      MagRectangleColumns(h, &left, &width);
      if (!KeepColumns(hdc, &image, static_cast<LONG>(left), static_cast<LONG>(width)))
        return Refuse(reason, ImageErrorText(ImageError::kOutOfMemory));
    } else {
      std::snprintf(picture->idText, sizeof picture->idText, "%s", kKovaMagIdText);
      picture->comment[0] = 0;
    }
  } else if (picture->kind == FileKind::kMki) {
    MkiHeader h{};
    picture->colorCount = 16;
    if (ReadMkiHeader(path, &h, picture->idText)) TrimIdText(picture->idText);
  } else if (picture->kind == FileKind::kPi) {
    PiHeader h{};
    int plane = ReadPiHeader(path, &h) ? h.Plane : 4;
    picture->aspectN = h.n;
    picture->aspectM = h.m;
    picture->colorCount = 1 << (plane < kPiMaxPlane ? plane : kPiMaxPlane);
    ReadPiComment(path, picture->author, picture->memo, kCommentMax);
  } else {
    picture->colorCount = LOWORD(image.header.biClrImportant);
  }
  image.header.biClrImportant = static_cast<DWORD>(picture->colorCount);
  return 1;
}

int WritePicture(const char* path, HDC hdc, const Picture& picture, const TextOverrides& texts,
                 std::string* reason) {
  FileKind kind = KindOfPath(path);
  if (kind == FileKind::kUnknown)
    return Refuse(reason, ImageErrorText(ImageError::kUnknownExtension));
  if ((kind == FileKind::kBmp || kind == FileKind::kPng) && (texts.author || texts.comment))
    return Refuse(reason, "BMP and PNG files hold no author or comment");
  char archive[MAX_PATH_BYTES];
  if (ArchiveOfPath(path, archive)) return Refuse(reason, "an archive cannot be written into");
  if (IsReadOnlyFile(path)) return Refuse(reason, "no permission to write the file");
  if (kind == FileKind::kMki) return Refuse(reason, "MKI files are read only: write MAG instead");
  switch (kind) {
    case FileKind::kMag: return WriteMag(path, hdc, picture, texts, reason);
    case FileKind::kPi: return WritePi(path, picture, texts, reason);
    case FileKind::kBmp: return WriteBmp(path, picture, reason);
    default: return WritePngFile(path, picture, reason);
  }
}

void ReleasePicture(Picture* picture) {
  ReleaseDibImage(&picture->image);
}

int DescribePicture(const char* path, HDC hdc, std::string* text, std::string* reason) {
  Picture picture;
  if (!ReadPicture(path, hdc, &picture, reason)) return 0;
  char name[MAX_PATH_BYTES];
  std::snprintf(name, sizeof name, "%s", FinalComponent(path));
  AnsiUpper(name);
  char line[MAX_PATH_BYTES + 64];
  std::snprintf(line, sizeof line, "FileName : %s", name);
  AppendLine(*text, line);
  std::snprintf(line, sizeof line, Tr("●サイズ %li x %li  %i色"),
                static_cast<long>(picture.image.width), static_cast<long>(picture.image.height),
                picture.colorCount);
  AppendLine(*text, line);
  if (picture.kind == FileKind::kMag) DescribeMag(path, picture, *text);
  if (picture.kind == FileKind::kPi) DescribePi(path, picture, *text);
  if (picture.kind == FileKind::kMki) DescribeMki(path, picture, *text);
  ReleasePicture(&picture);
  return 1;
}
