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
// the author on its first line; the rest of it, after that line's break, is
// the memo, kept byte for byte.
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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "large_buffer.h"
#include "pi_codes.h"

namespace {

WORD BigEndian16(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }

// ---- Header ----------------------------------------------------------------

// Parses the header out of the first size bytes of a file: the whole file, or
// at least its first kPiDataOffsetLimit bytes.
}  // namespace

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

namespace {

// Refuses what the decoder does not read, before anything is allocated.
int CheckPicture(const PiHeader& header, ImageError* error) {
  if (header.Plane >= kPiPlane256) return Fail(error, ImageError::kUnsupported);
  if (header.Width == 0 || header.Height == 0) return Fail(error, ImageError::kBadHeader);
  if (header.Width > kMaxImageWidth ||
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
  constexpr size_t kLongLengthBits = 2 * 64 + 1;  // ones counted in one 64-bit look-ahead
  constexpr size_t kExtraBits = 2 * kPiColorCodeMaxBits + kPiPositionCodeMaxBits + kLongLengthBits;
  size_t pairs = (static_cast<size_t>(header.Width) * header.Height + 1) / 2;
  return (pairs * kMaxPairBits + kExtraBits) / 8 + 1;
}

// ---- Stream ------------------------------------------------------------------

// The two colour codes of a pair, decoded together from the next 12 bits
// (two codes are at most 12 bits long).
struct PiColorPair {
  BYTE first, second;  // list indexes
  BYTE length;         // of both codes
};
constexpr int kColorPairBits = 2 * kPiColorCodeMaxBits;

constexpr std::array<PiColorPair, 1 << kColorPairBits> MakeColorPairs() {
  constexpr auto kCodes = MakePiLookup<kPiColorCodeMaxBits>(kPiColorCodes);
  constexpr int kMask = (1 << kPiColorCodeMaxBits) - 1;
  std::array<PiColorPair, 1 << kColorPairBits> pairs{};
  for (int v = 0; v < (1 << kColorPairBits); ++v) {
    PiCode first = kCodes[v >> kPiColorCodeMaxBits];
    PiCode second = kCodes[(v >> (kPiColorCodeMaxBits - first.length)) & kMask];
    pairs[v] = {first.bits, second.bits, static_cast<BYTE>(first.length + second.length)};
  }
  return pairs;
}
constexpr auto kColorPairs = MakeColorPairs();

// For each list index i, the entries 0 .. i, which move to the front.
constexpr std::array<uint64_t, kPiColors> MakeMovedEntries() {
  std::array<uint64_t, kPiColors> moved{};
  for (int i = 0; i < kPiColors; ++i) moved[i] = (uint64_t{2} << (4 * i + 3)) - 1;
  return moved;
}
constexpr auto kMovedEntries = MakeMovedEntries();

constexpr auto kPositionLookup = MakePiLookup<kPiPositionCodeMaxBits>(kPiPositionCodes);

// A position code and, when it is short, the length code after it, decoded
// together from the next 10 bits: most copies are a few pairs long.
struct PiCopyCode {
  BYTE position;
  BYTE positionBits;
  BYTE pairs;  // 0: the length code does not fit in the 10 bits
  BYTE bits;   // of both codes
};
constexpr int kCopyCodeBits = 10;

constexpr std::array<PiCopyCode, 1 << kCopyCodeBits> MakeCopyCodes() {
  std::array<PiCopyCode, 1 << kCopyCodeBits> codes{};
  for (int v = 0; v < (1 << kCopyCodeBits); ++v) {
    PiCode position = kPositionLookup[v >> (kCopyCodeBits - kPiPositionCodeMaxBits)];
    int rest = kCopyCodeBits - position.length;
    int n = 0;
    while (n < rest && (v >> (rest - 1 - n) & 1)) ++n;
    int bits = position.length + 2 * n + 1;
    codes[v] = {position.bits, position.length, 0, 0};
    if (bits <= kCopyCodeBits) {
      int value = (v >> (kCopyCodeBits - bits)) & ((1 << n) - 1);
      codes[v].pairs = static_cast<BYTE>((1 << n) + value);
      codes[v].bits = static_cast<BYTE>(bits);
    }
  }
  return codes;
}
constexpr auto kCopyCodes = MakeCopyCodes();

// After a refill at least 56 bits are at hand: enough for a position code and
// a length code of up to 26 value bits, or for a pair of colour codes and
// a bit. Longer length codes (2^27 pairs and more) exceed every picture:
// such a copy fills the rest of it.
constexpr int kCacheBits = 56;
constexpr int kMaxLengthBits = 26;
constexpr uint64_t kEndlessLength = UINT64_MAX;

// Reads the stream through a 64-bit cache whose highest bit is the next one.
struct BitReader {
  const BYTE* next;  // the first byte not yet wholly in the cache
  uint64_t cache;
  int bits;         // bits of the cache still to be consumed
  const BYTE* end;  // of the stream; beyond it the reader is exhausted
};

[[gnu::always_inline]] inline void Refill(BitReader& in) {
  uint64_t word;
  std::memcpy(&word, in.next, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  in.cache |= word >> in.bits;
  in.next += (63 - in.bits) >> 3;
  in.bits |= kCacheBits;
}

// Consumes count bits (at most the bits at hand).
[[gnu::always_inline]] inline void Consume(BitReader& in, int count) {
  in.cache <<= count;
  in.bits -= count;
}

// More bits consumed than the stream holds.
bool Exhausted(const BitReader& in) { return (in.next - in.end) * 8 > in.bits; }

// The colour at index i of a list, moved to its front.
[[gnu::always_inline]] inline BYTE TakeColor(uint64_t& list, int i) {
  uint64_t color = (list >> (4 * i)) & 15;
  uint64_t moved = kMovedEntries[i];
  list = (list & ~moved) | ((list << 4) & moved) | color;
  return static_cast<BYTE>(color);
}

// Two colours: the first from the list of previous, the second from the
// list of the first.
struct ColorPair {
  BYTE first, second;
};

[[gnu::always_inline]] inline ColorPair ReadColorPair(BitReader& in, uint64_t* lists,
                                                      BYTE previous) {
  const PiColorPair& code = kColorPairs[in.cache >> (64 - kColorPairBits)];
  Consume(in, code.length);
  BYTE first = TakeColor(lists[previous], code.first);
  return {first, TakeColor(lists[first], code.second)};
}

[[gnu::always_inline]] inline uint64_t ReadLength(BitReader& in) {
  int n = std::countl_one(in.cache);
  if (n > kMaxLengthBits) {
    for (int rest = 2 * n + 1; rest > 0; rest -= kCacheBits / 2) {
      Consume(in, std::min(rest, kCacheBits / 2));
      Refill(in);
    }
    return kEndlessLength;
  }
  // 2^n + b is the number the bits "1 b" make: the 0 after the ones, set.
  constexpr uint64_t kTopBit = uint64_t{1} << 63;
  uint64_t pairs = ((in.cache << n) | kTopBit) >> (63 - n);
  Consume(in, 2 * n + 1);
  return pairs;
}

// Where the decoder writes: the picture, preceded by the two virtual rows,
// which are not stored. They hold c1 c2 c1 c2 ..., so a virtual pixel is c1
// or c2 by its distance from the picture.
struct Output {
  BYTE* pixels;
  BYTE* stop;      // the end of the last pair
  BYTE* words;     // from here on, copies read no virtual pixel
  BYTE* wordsEnd;  // copies in words stop this far before the end
  size_t virtualBytes;
  BYTE c1, c2;
};

BYTE Source(const Output& o, const BYTE* p) {
  if (p >= o.pixels) return *p;
  return (o.pixels - p) & 1 ? o.c2 : o.c1;
}

// 16-byte words copied from at least 16 bytes back read only bytes already in
// place; they store up to 15 bytes beyond the copy's end.
constexpr size_t kWord = 16;
// In narrower pictures a copy may come from less than a word back.
constexpr size_t kWordCopyWidth = kWord + 1;

[[gnu::always_inline]] inline void CopyWords(BYTE* out, const BYTE* end, size_t distance) {
  do {
    std::memcpy(out, out - distance, kWord);
    out += kWord;
  } while (out < end);
}

// The left-hand copy from 2 or 4 pixels back repeats a pattern, which is
// stored whole: a load from bytes just stored (by several stores) would wait.
[[gnu::always_inline]] inline void RepeatWords(BYTE* out, const BYTE* end, size_t distance) {
  uint64_t pattern;
  if (distance == kPiLeftEqual) {
    uint16_t pair;
    std::memcpy(&pair, out - 2, 2);
    pattern = pair * 0x0001000100010001u;
  } else {
    uint32_t quad;
    std::memcpy(&quad, out - 4, 4);
    pattern = quad * 0x0000000100000001u;
  }
  do {
    std::memcpy(out, &pattern, 8);
    std::memcpy(out + 8, &pattern, 8);
    out += kWord;
  } while (out < end);
}

// Position 0 clear of the picture's start: the last 2 pixels repeated when
// they are equal, else the last 4, chosen without a branch.
[[gnu::always_inline]] inline void RepeatLast(BYTE* out, const BYTE* end) {
  uint32_t quad;
  uint16_t pair;
  std::memcpy(&quad, out - 4, 4);
  std::memcpy(&pair, out - 2, 2);
  const uint64_t pattern = out[-1] == out[-2] ? pair * uint64_t{0x0001000100010001}
                                              : quad * uint64_t{0x0000000100000001};
  do {
    std::memcpy(out, &pattern, 8);
    std::memcpy(out + 8, &pattern, 8);
    out += kWord;
  } while (out < end);
}

// Appends count bytes copied from distance bytes back, with the result of a
// byte-by-byte forward copy (a source that overlaps the output repeats it);
// returns the new end. Bytes near the picture's start (virtual sources) and
// end (no room for words), and in narrow pictures, go one at a time.
BYTE* CopyBack(const Output& o, BYTE* out, size_t distance, size_t count) {
  BYTE* const end = out + count;
  for (; out < end && out < o.words; ++out) *out = Source(o, out - distance);
  if (out < end && end <= o.wordsEnd) {
    if (distance < kWord)
      RepeatWords(out, end, distance);
    else
      CopyWords(out, end, distance);
    return end;
  }
  for (; out < end; ++out) *out = out[-static_cast<ptrdiff_t>(distance)];
  return end;
}

}  // namespace

size_t PiPixelBytes(WORD width, WORD height) {
  return (static_cast<size_t>(width) * height + 1) / 2 * 2;
}

// Also built for processors with AVX2, BMI2 and LZCNT, chosen when the
// program starts: shifts by a register count and the leading-ones count of
// the length codes are single instructions there.
#if defined(__x86_64__)
[[gnu::target_clones("default", "arch=x86-64-v3")]]
#endif
int DecodePiData(const BYTE* data, size_t size, WORD width, WORD height, BYTE* pixels,
                 ImageError* error) {
  const size_t w = width;
  const size_t total = PiPixelBytes(width, height);
  BitReader in{data, 0, 0, data + size};
  uint64_t lists[kPiColors];
  for (int p = 0; p < kPiColors; ++p) lists[p] = InitialColorList(p);

  Refill(in);
  const ColorPair start = ReadColorPair(in, lists, 0);
  Output o;
  o.pixels = pixels;
  o.stop = pixels + total;
  o.words = w < kWordCopyWidth ? o.stop : pixels + std::min(total, 2 * w);
  o.wordsEnd = total < kWord ? pixels : o.stop - kWord;
  o.virtualBytes = 2 * w;
  o.c1 = start.first;
  o.c2 = start.second;

  BYTE* out = pixels;
  const size_t distance[kPiPositions] = {0, w, 2 * w, w - 1, w + 1};
  int previous = kPiNoPosition;
  while (out < o.stop) {
    if (Exhausted(in)) return Fail(error, ImageError::kTruncated);
    Refill(in);
    const PiCopyCode code = kCopyCodes[in.cache >> (64 - kCopyCodeBits)];
    const int position = code.position;
    if (position == previous) {
      Consume(in, code.positionBits);
      previous = kPiNoPosition;
      BYTE last = out[-1];  // a copy always comes first: "previous" starts as none
      for (;;) {
        ColorPair pair = ReadColorPair(in, lists, last);
        last = pair.second;
        std::memcpy(out, &pair, 2);
        out += 2;
        if (out >= o.stop) break;
        int more = static_cast<int>(in.cache >> 63);
        Consume(in, 1);
        if (!more || Exhausted(in)) break;
        Refill(in);
      }
      continue;
    }
    previous = position;
    uint64_t pairs = code.pairs;
    if (pairs) {
      Consume(in, code.bits);
    } else {
      Consume(in, code.positionBits);
      pairs = ReadLength(in);
    }
    const size_t count = static_cast<size_t>(std::min<uint64_t>(pairs, (o.stop - out) / 2)) * 2;
    BYTE* const end = out + count;
    // Most copies: clear of both ends of the picture, from a row above or
    // (position 0) repeating the last pixels.
    if (out >= o.words && end <= o.wordsEnd) {
      if (position != 0)
        CopyWords(out, end, distance[position]);
      else
        RepeatLast(out, end);
      out = end;
      continue;
    }
    size_t back = distance[position];
    if (position == 0)
      back = Source(o, out - 1) == Source(o, out - 2) ? kPiLeftEqual : kPiLeftDiffer;
    // Copies from before the virtual rows, or from the pixel itself, are
    // possible only near the start of pictures under 2 pixels wide.
    if (out < o.words && (back == 0 || back > static_cast<size_t>(out - pixels) + o.virtualBytes))
      return Fail(error, ImageError::kBadHeader);
    out = CopyBack(o, out, back, count);
  }
  if (Exhausted(in)) return Fail(error, ImageError::kTruncated);
  return 1;
}

// ---- Comment -------------------------------------------------------------------

namespace {

constexpr char kAuthorTag[] = "User:";
constexpr size_t kAuthorTagBytes = sizeof kAuthorTag - 1;
constexpr int kAuthorBytes = 18;  // the author's name, without the leading space
constexpr BYTE kFirstText = 0x20;  // bytes below end the author line
constexpr BYTE kCr = 13, kLf = 10;

}  // namespace

void ParsePiComment(const BYTE* data, size_t size, char* author, char* memo, int maxLength) {
  std::memcpy(author, kPiUnknownAuthor, sizeof kPiUnknownAuthor);
  memo[0] = 0;
  if (size < 2 || data[0] != kPiSignature[0] || data[1] != kPiSignature[1]) return;
  size_t next = 2;
  if (size >= 2 + kAuthorTagBytes && std::memcmp(data + 2, kAuthorTag, kAuthorTagBytes) == 0) {
    // The author line: its first bytes are kept, the rest is skipped, and
    // the line break that ends it (CR LF, CR or LF) belongs to neither.
    next = 2 + kAuthorTagBytes;
    int length = 0;
    author[length++] = ' ';
    for (; next < size && data[next] >= kFirstText; ++next)
      if (length <= kAuthorBytes) author[length++] = static_cast<char>(data[next]);
    author[length] = 0;
    if (next < size && data[next] == kCr) ++next;
    if (next < size && data[next] == kLf) ++next;
  }
  // The memo keeps its bytes, line breaks included, so that writing it
  // again gives the same text; a 0 byte cannot be held and is dropped.
  int length = 0;
  for (; next < size && data[next] != kPiCommentEnd && length < maxLength; ++next)
    if (data[next] != 0) memo[length++] = static_cast<char>(data[next]);
  memo[length] = 0;
}

std::string PiCommentText(const char* author, const char* memo) {
  std::string text;
  if (author && *author && std::strcmp(author, kPiUnknownAuthor + 1) != 0)
    text = std::string(kAuthorTag) + author + "\r\n";
  if (memo) text += memo;
  return text;
}

// ---- Decoding ------------------------------------------------------------------

int DecodePiBytes(const BYTE* data, size_t size, PictureFacts* facts, const PixelTarget& target,
                  ImageError* error) {
  std::memset(facts, 0, sizeof *facts);
  PiHeader header;
  if (!ParsePiHeader(data, size, &header, error) || !CheckPicture(header, error)) return 0;
  const size_t streamStart = header.DataOffset + (size_t{3} << header.Plane);
  if (streamStart > size) return Fail(error, ImageError::kTruncated);

  KovaImage& k = facts->image;
  const WORD width = header.Width, height = header.Height;
  k.width = width;
  k.height = height;
  k.colors = kPiColors;
  facts->paletteEntries = 1 << header.Plane;
  const BYTE* palette = data + header.DataOffset;
  for (int i = 0; i < facts->paletteEntries; ++i, palette += 3)
    std::memcpy(k.palette[i], palette, 3);
  k.format = KOVA_FORMAT_PI;
  char author[kAuthorBytes + 2];
  ParsePiComment(data, size, author, k.comment, sizeof k.comment - 1);
  if (std::strcmp(author, kPiUnknownAuthor) != 0) std::strcpy(k.author, author + 1);
  k.pi_mode = header.mode;
  k.pi_n = header.n;
  k.pi_m = header.m;
  std::memcpy(k.pi_saver, header.Saver, sizeof header.Saver);
  facts->fileBound = streamStart + MaxStreamBytes(header);
  if (!target.rows) return 1;

  // The stream, with the readable bytes the bit reader may look at past its end.
  const size_t streamBytes = std::min(size - streamStart, MaxStreamBytes(header));
  std::vector<BYTE> stream(streamBytes + kPiStreamPadding);
  std::memcpy(stream.data(), data + streamStart, streamBytes);
  ptrdiff_t stride = 0;
  BYTE* rows = target.rows(target.context, *facts, &stride);
  if (!rows) return Fail(error, ImageError::kOutOfMemory);
  // Rows that lie one after the other, with room for the final pair's second
  // pixel, take the stream in place; others are decoded beside them and moved.
  const size_t pixelBytes = PiPixelBytes(width, height);
  const bool inPlace = stride == width && pixelBytes == size_t{width} * height;
  std::unique_ptr<BYTE, decltype(&std::free)> apart(nullptr, &std::free);
  if (!inPlace) {
    apart.reset(static_cast<BYTE*>(std::malloc(pixelBytes)));
    if (!apart) return Fail(error, ImageError::kOutOfMemory);
  }
  BYTE* pixels = inPlace ? rows : apart.get();
  if (!DecodePiData(stream.data(), streamBytes, width, height, pixels, error)) return 0;
  if (!inPlace)
    for (size_t y = 0; y < height; ++y) std::memcpy(rows + y * stride, pixels + y * width, width);
  return 1;
}
