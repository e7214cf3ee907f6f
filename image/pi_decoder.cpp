// Pi files, as this reader takes them (numbers big-endian):
//
//   offset        size          field
//   0             2             "Pi"
//   2             any           comment, ended by 0x1A
//   after it      any           dummy bytes, ended by the first 0x00
//   H + 0         1             mode (not interpreted)
//   H + 1         1 + 1         n, m (not interpreted)
//   H + 3         1             plane: bits per pixel, 2^plane palette entries
//   H + 4         4             saver: the program that wrote the file
//   H + 8         2             extension length E; E bytes follow, skipped
//   H + 10 + E    2 + 2         width, height
//   H + 14 + E    3 x 2^plane   palette: red, green, blue per entry
//   then          to the end    the pixel stream (codes: pi_codes.h)
//
// H, the offset after the dummy's 0x00, is below 32768 and the palette
// offset H + 14 + E below 65536. A comment that starts with "User:" names
// the author on its first line; the rest of it is the memo.
//
// The stream describes (height + 2) x width pixels, row after row with
// nothing between rows, in pairs that run across row ends:
//   1. colour c1 from list 0, colour c2 from list c1; both virtual rows are
//      c1 c2 c1 c2 ...;
//   2. then, until the picture is complete: a position code and a length L,
//      appending L pairs copied pixel by pixel from that distance back (so a
//      source that overlaps the output repeats it); or, when the position
//      code equals the one before, a colour run: pairs of colours, each read
//      from the list of the pixel before it, each pair followed by a bit,
//      1 = another pair. After a run any position is a copy again.
// The last copy or run may go past the picture's end; the excess is dropped.
// Only 16 colours are coded: a plane of 8 (256 colours) is refused, smaller
// planes are decoded with the same code.
#include "pi_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "large_buffer.h"
#include "pi_codes.h"

namespace {

WORD BigEndian16(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }

// ---- Header ----------------------------------------------------------------

// Parses the header out of the first size bytes of a file: the whole file, or
// at least its first kPiDataOffsetLimit bytes.
int ParsePiHeader(const BYTE* file, size_t size, PiHeader* header, ImageError* error) {
  if (size < 2 || file[0] != kPiSignature[0] || file[1] != kPiSignature[1])
    return Fail(error, ImageError::kNotPi);
  // Both marks lie below the 16-bit header offset.
  const BYTE* searchEnd = file + std::min<size_t>(size, kPiHeaderOffsetLimit - 1);
  const BYTE* commentEnd = std::find(file + 2, searchEnd, kPiCommentEnd);
  const BYTE* dummyEnd = std::find(commentEnd, searchEnd, kPiDummyEnd);
  if (dummyEnd == searchEnd)
    return Fail(error, searchEnd < file + size ? ImageError::kBadHeader : ImageError::kTruncated);
  size_t h = static_cast<size_t>(dummyEnd - file) + 1;
  if (size < h + kPiFixedHeaderBytes) return Fail(error, ImageError::kTruncated);
  const BYTE* fixed = file + h;
  size_t sizeFields = h + kPiFixedHeaderBytes + BigEndian16(fixed + 8);
  size_t dataOffset = sizeFields + kPiSizeFieldBytes;
  if (dataOffset >= kPiDataOffsetLimit) return Fail(error, ImageError::kBadHeader);
  if (dataOffset > size) return Fail(error, ImageError::kTruncated);
  header->mode = fixed[0];
  header->n = fixed[1];
  header->m = fixed[2];
  header->Plane = fixed[3];
  std::memcpy(header->Saver, fixed + 4, sizeof header->Saver);
  header->Width = BigEndian16(file + sizeFields);
  header->Height = BigEndian16(file + sizeFields + 2);
  header->DataOffset = static_cast<WORD>(dataOffset);
  return 1;
}

// Reads the first bytes of the file (at most limit, fewer for a shorter file).
int ReadFileStart(HFILE file, size_t limit, std::vector<BYTE>* bytes, LONG* length) {
  *length = FileLength(file);
  if (*length < 0) return 0;
  bytes->resize(std::min<size_t>(static_cast<size_t>(*length), limit));
  LONG count = static_cast<LONG>(bytes->size());
  return ReadFileRange(file, bytes->data(), 0, count) == count;
}

// Refuses what the decoder does not read, before anything is allocated.
int CheckPicture(const PiHeader& header, ImageError* error) {
  if (header.Plane >= kPiPlane256) return Fail(error, ImageError::kUnsupported);
  if (header.Width == 0 || header.Height == 0) return Fail(error, ImageError::kBadHeader);
  // Rows are rounded to 4 bytes in 16 bits: wider rows would wrap.
  constexpr WORD kMaxWidth = 65532;
  if (header.Width > kMaxWidth ||
      static_cast<uint64_t>(header.Width) * header.Height > kMaxImagePixels)
    return Fail(error, ImageError::kTooLarge);
  return 1;
}

// No pair of a stream costs more than 16 bits (a colour run of one pair with
// its position code and end bit); the starting colours and a final length
// code that runs past the picture add the rest. File bytes beyond this
// bound cannot belong to the stream and are not read.
size_t MaxStreamBytes(const PiHeader& header) {
  constexpr size_t kMaxPairBits = 16;
  constexpr size_t kExtraBits = 2 * kPiColorCodeMaxBits + kPiPositionCodeMaxBits + 128;
  size_t pairs = (static_cast<size_t>(header.Width) * header.Height + 1) / 2;
  return (pairs * kMaxPairBits + kExtraBits) / 8 + 1;
}

// Reads header, palette and stream (with kPiStreamPadding bytes behind it).
int ReadPiFile(HFILE file, PiHeader* header, std::vector<BYTE>* bytes, size_t* streamStart,
               ImageError* error) {
  LONG length;
  if (!ReadFileStart(file, kPiDataOffsetLimit, bytes, &length))
    return Fail(error, ImageError::kTruncated);
  if (!ParsePiHeader(bytes->data(), bytes->size(), header, error)) return 0;
  if (!CheckPicture(*header, error)) return 0;
  *streamStart = header->DataOffset + (size_t{3} << header->Plane);
  if (*streamStart > static_cast<size_t>(length)) return Fail(error, ImageError::kTruncated);
  size_t streamEnd = std::min(static_cast<size_t>(length), *streamStart + MaxStreamBytes(*header));
  size_t have = bytes->size();
  bytes->resize(streamEnd + kPiStreamPadding);
  if (streamEnd <= have) return 1;
  LONG count = static_cast<LONG>(streamEnd - have);
  if (ReadFileRange(file, bytes->data() + have, static_cast<LONG>(have), count) != count)
    return Fail(error, ImageError::kTruncated);
  return 1;
}

// ---- Stream ------------------------------------------------------------------

constexpr auto kColorLookup = MakePiLookup<kPiColorCodeMaxBits>(kPiColorCodes);
constexpr auto kPositionLookup = MakePiLookup<kPiPositionCodeMaxBits>(kPiPositionCodes);

// Length codes of more value bits than one look-ahead holds exceed every
// picture: such a copy fills the rest of it.
constexpr int kMaxLengthBits = 28;
constexpr uint64_t kEndlessLength = UINT64_MAX;

// Copies may store up to 7 bytes beyond their end.
constexpr size_t kCopyOverrun = 8;

struct BitReader {
  const BYTE* data;
  uint64_t position;  // bits consumed
  uint64_t limit;     // bits in the stream; beyond it the reader is exhausted
};

bool Exhausted(const BitReader& in) { return in.position > in.limit; }

// The next 57 or more bits, the first one highest.
uint64_t Peek(const BitReader& in) {
  uint64_t word;
  std::memcpy(&word, in.data + (in.position >> 3), sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word << (in.position & 7);
}

int ReadBit(BitReader& in) {
  int bit = static_cast<int>(Peek(in) >> 63);
  in.position += 1;
  return bit;
}

// A colour from the list of the previous one, moved to the list's front.
int ReadColor(BitReader& in, uint64_t* lists, int previous) {
  PiCode code = kColorLookup[Peek(in) >> (64 - kPiColorCodeMaxBits)];
  in.position += code.length;
  uint64_t& list = lists[previous];
  int color = ColorAt(list, code.bits);
  list = MoveToFront(list, code.bits);
  return color;
}

int ReadPosition(BitReader& in) {
  PiCode code = kPositionLookup[Peek(in) >> (64 - kPiPositionCodeMaxBits)];
  in.position += code.length;
  return code.bits;
}

uint64_t ReadLength(BitReader& in) {
  uint64_t bits = Peek(in);
  int n = std::countl_one(bits);
  int total = 2 * n + 1;
  in.position += static_cast<uint64_t>(total);
  if (n > kMaxLengthBits) return kEndlessLength;
  uint64_t valueMask = (uint64_t{1} << n) - 1;
  return (uint64_t{1} << n) | ((bits >> (64 - total)) & valueMask);
}

// Appends count bytes (even) copied from distance bytes back, with the result
// of a byte-by-byte forward copy; returns the new end.
BYTE* CopyBack(BYTE* out, size_t distance, size_t count) {
  BYTE* end = out + count;
  if (distance >= count) {
    std::memcpy(out, out - distance, count);
    return end;
  }
  if (distance < 8) {
    // The output repeats with the distance as its period: once a few bytes
    // are in place, whole words can be copied from a multiple of it.
    size_t period = distance * ((8 + distance - 1) / distance);
    BYTE* warm = out + std::min(count, period);
    for (; out < warm; out += 2) {
      out[0] = out[-static_cast<ptrdiff_t>(distance)];
      out[1] = out[1 - static_cast<ptrdiff_t>(distance)];
    }
    distance = period;
  }
  for (; out < end; out += 8) std::memcpy(out, out - distance, 8);
  return end;
}

}  // namespace

size_t PiWorkAreaBytes(WORD width, WORD height) {
  size_t pixels = (static_cast<size_t>(height) + 2) * width;
  return (pixels + 1) / 2 * 2 + kCopyOverrun;
}

int DecodePiData(const BYTE* data, size_t size, WORD width, WORD height, BYTE* work,
                 ImageError* error) {
  const size_t w = width;
  BYTE* const stop = work + PiWorkAreaBytes(width, height) - kCopyOverrun;
  BitReader in{data, 0, static_cast<uint64_t>(size) * 8};
  uint64_t lists[kPiColors];
  for (int p = 0; p < kPiColors; ++p) lists[p] = InitialColorList(p);

  BYTE c1 = static_cast<BYTE>(ReadColor(in, lists, 0));
  BYTE c2 = static_cast<BYTE>(ReadColor(in, lists, c1));
  for (size_t i = 0; i < 2 * w; i += 2) {
    work[i] = c1;
    work[i + 1] = c2;
  }
  BYTE* out = work + 2 * w;
  const size_t distance[kPiPositions] = {0, w, 2 * w, w - 1, w + 1};
  int previous = kPiNoPosition;
  while (out < stop) {
    if (Exhausted(in)) return Fail(error, ImageError::kTruncated);
    int position = ReadPosition(in);
    if (position == previous) {
      previous = kPiNoPosition;
      do {
        BYTE a = static_cast<BYTE>(ReadColor(in, lists, out[-1]));
        BYTE b = static_cast<BYTE>(ReadColor(in, lists, a));
        out[0] = a;
        out[1] = b;
        out += 2;
      } while (out < stop && !Exhausted(in) && ReadBit(in));
      continue;
    }
    previous = position;
    uint64_t pairs = ReadLength(in);
    size_t back = distance[position];
    if (position == 0) back = out[-1] == out[-2] ? kPiLeftEqual : kPiLeftDiffer;
    if (back == 0 || back > static_cast<size_t>(out - work))
      return Fail(error, ImageError::kBadHeader);
    size_t count = static_cast<size_t>(std::min<uint64_t>(pairs, (stop - out) / 2)) * 2;
    out = CopyBack(out, back, count);
  }
  if (Exhausted(in)) return Fail(error, ImageError::kTruncated);
  return 1;
}

int ReadPiHeader(const char* path, PiHeader* header) {
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return 0;
  std::vector<BYTE> bytes;
  LONG length;
  int ok = ReadFileStart(file, kPiDataOffsetLimit, &bytes, &length) &&
           ParsePiHeader(bytes.data(), bytes.size(), header, nullptr);
  _lclose(file);
  return ok;
}

// ---- Comment -------------------------------------------------------------------

namespace {

constexpr char kUnknownAuthor[] = " >謎<";
constexpr char kAuthorTag[] = "User:";
constexpr size_t kAuthorTagBytes = sizeof kAuthorTag - 1;
constexpr int kAuthorBytes = 18;  // the author's name, without the leading space
constexpr BYTE kFirstText = 0x20;  // bytes below are control bytes
constexpr UINT kCommentBlock = 80;

// The file's bytes one at a time, read in blocks.
struct ByteStream {
  HFILE file;
  BYTE block[kCommentBlock];
  UINT size;
  UINT next;
};

void ReadBlock(ByteStream* in) {
  in->size = _lread(in->file, in->block, kCommentBlock);
  if (in->size == static_cast<UINT>(HFILE_ERROR)) in->size = 0;
  in->next = 0;
}

// The next byte, or -1 at the end of the file.
int NextByte(ByteStream* in) {
  if (in->next == in->size) ReadBlock(in);
  return in->next < in->size ? in->block[in->next++] : -1;
}

void ReadCommentText(ByteStream* in, char* author, char* memo, int maxLength) {
  int c;
  if (in->size >= 2 + kAuthorTagBytes &&
      std::memcmp(in->block + 2, kAuthorTag, kAuthorTagBytes) == 0) {
    // The author line: its first bytes are kept, the rest is skipped; the
    // memo starts at the control byte that ends it.
    in->next = 2 + kAuthorTagBytes;
    int length = 0;
    author[length++] = ' ';
    while ((c = NextByte(in)) >= kFirstText)
      if (length <= kAuthorBytes) author[length++] = static_cast<char>(c);
    author[length] = 0;
  } else {
    c = NextByte(in);
  }
  int length = 0;
  for (; c >= 0 && c != kPiCommentEnd && length < maxLength; c = NextByte(in))
    if (c >= kFirstText) memo[length++] = static_cast<char>(c);
  memo[length] = 0;
}

}  // namespace

void ReadPiComment(const char* path, char* author, char* memo, int maxLength) {
  std::memcpy(author, kUnknownAuthor, sizeof kUnknownAuthor);
  memo[0] = 0;
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return;
  ByteStream in{file, {}, 0, 0};
  ReadBlock(&in);
  if (in.size >= 2 && in.block[0] == kPiSignature[0] && in.block[1] == kPiSignature[1]) {
    in.next = 2;
    ReadCommentText(&in, author, memo, maxLength);
  }
  _lclose(file);
}

// ---- Loading -------------------------------------------------------------------

int LoadPi(const char* path, HDC hdc, DibImage* image, ImageError* error) {
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return Fail(error, ImageError::kCannotOpen);
  PiHeader header;
  std::vector<BYTE> bytes;
  size_t streamStart;
  int ok = ReadPiFile(file, &header, &bytes, &streamStart, error);
  _lclose(file);
  if (!ok) return 0;

  const WORD width = header.Width, height = header.Height;
  std::vector<BYTE> work(PiWorkAreaBytes(width, height));
  size_t streamBytes = bytes.size() - kPiStreamPadding - streamStart;
  if (!DecodePiData(bytes.data() + streamStart, streamBytes, width, height, work.data(), error))
    return 0;

  std::memset(image->colors, 0, sizeof image->colors);
  const BYTE* palette = bytes.data() + header.DataOffset;
  for (int i = 0; i < (1 << header.Plane); ++i, palette += 3)
    image->colors[i] = RGBQUAD{palette[2], palette[1], palette[0], 0};
  // Rows are rounded up to 4 pixels; the added columns are 0.
  const WORD stride = RoundRowBytes(width);
  if (!CreateDibImage(hdc, image, stride, height, 0)) return Fail(error, ImageError::kOutOfMemory);
  const BYTE* picture = work.data() + 2 * static_cast<size_t>(width);
  for (size_t y = 0; y < height; ++y) {
    BYTE* row = image->bits + y * stride;
    std::memcpy(row, picture + y * width, width);
    std::memset(row + width, 0, stride - width);
  }
  return 1;
}
