// The clipboard over the desktop's: CF_DIB travels as a BMP file, which is
// the packed DIB behind a 14-byte file header:
//
//   +0  "BM"
//   +2  DWORD  file size
//   +6  WORD   0, WORD 0
//   +10 DWORD  offset of the pixel bits from the start of the file
//   +14 the packed DIB: header (biSize bytes), colour table, bits
//
// Putting a DIB adds the header, taking one strips it (and closes a gap that
// other programs may leave between the colour table and the bits).
#include <algorithm>
#include <cstring>
#include <vector>

#include "clipboard.h"
#include "user/user_core.h"

namespace user {
namespace {

constexpr DWORD kFileHeaderBytes = 14;
constexpr DWORD kCoreHeaderBytes = 12;  // BITMAPCOREHEADER: RGB triples
constexpr DWORD kInfoHeaderBytes = 40;  // BITMAPINFOHEADER: RGBQUAD entries
constexpr DWORD kBitFields = 3;         // biCompression: three DWORD masks follow
constexpr DWORD kBitFieldsBytes = 12;

DWORD ReadDword(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}
WORD ReadWord(const uint8_t* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
void WriteDword(uint8_t* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bytes of the header and colour table of a packed DIB of size bytes; 0 when
// the header does not fit. The table may be cut by the end of the data.
DWORD HeaderAndTableBytes(const uint8_t* dib, DWORD size) {
  if (size < 4) return 0;
  DWORD headerBytes = ReadDword(dib);
  if (headerBytes < kCoreHeaderBytes || headerBytes > size) return 0;
  uint64_t table = 0;
  if (headerBytes == kCoreHeaderBytes) {
    WORD bits = ReadWord(dib + 10);
    if (bits <= 8) table = 3ull << bits;
  } else {
    if (headerBytes < kInfoHeaderBytes) return 0;
    WORD bits = ReadWord(dib + 14);
    DWORD compression = ReadDword(dib + 16);
    DWORD used = ReadDword(dib + 32);
    uint64_t entries = used != 0 ? used : (bits <= 8 ? 1ull << bits : 0);
    table = entries * 4;
    if (compression == kBitFields && headerBytes == kInfoHeaderBytes) table += kBitFieldsBytes;
  }
  return static_cast<DWORD>(std::min<uint64_t>(headerBytes + table, size));
}

struct ClipboardState {
  bool open = false;
  HWND opener = 0;
  HGLOBAL taken = 0;  // the block GetClipboardData handed out, freed at close
};
ClipboardState& State() {
  static ClipboardState state;
  return state;
}

void ReleaseTaken() {
  if (State().taken != 0) GlobalFree(State().taken);
  State().taken = 0;
}

// The BMP file of a packed DIB block; false when the block holds no DIB.
bool BmpFileOf(HGLOBAL block, std::vector<uint8_t>& file) {
  DWORD size = GlobalSize(block);
  const uint8_t* dib = static_cast<const uint8_t*>(GlobalLock(block));
  if (dib == nullptr) return false;
  DWORD table = HeaderAndTableBytes(dib, size);
  bool ok = table != 0 && size <= kMaxGlobalBlockBytes;
  if (ok) {
    file.assign(kFileHeaderBytes + static_cast<size_t>(size), 0);
    file[0] = 'B';
    file[1] = 'M';
    WriteDword(&file[2], static_cast<DWORD>(file.size()));
    WriteDword(&file[10], kFileHeaderBytes + table);
    std::memcpy(&file[kFileHeaderBytes], dib, size);
  }
  GlobalUnlock(block);
  return ok;
}

// A new packed DIB block from a BMP file; 0 when the file is no BMP.
HGLOBAL DibBlockOf(const std::vector<uint8_t>& file) {
  if (file.size() < kFileHeaderBytes + 4 || file[0] != 'B' || file[1] != 'M') return 0;
  const uint8_t* dib = file.data() + kFileHeaderBytes;
  if (file.size() - kFileHeaderBytes > kMaxGlobalBlockBytes) return 0;
  DWORD size = static_cast<DWORD>(file.size() - kFileHeaderBytes);
  DWORD table = HeaderAndTableBytes(dib, size);
  if (table == 0) return 0;
  // Bits that start later than right after the table: skip the gap.
  DWORD bitsAt = ReadDword(&file[10]);
  DWORD gap = 0;
  if (bitsAt > kFileHeaderBytes + table && bitsAt <= file.size())
    gap = bitsAt - kFileHeaderBytes - table;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size - gap);
  uint8_t* out = static_cast<uint8_t*>(GlobalLock(block));
  if (out == nullptr) {
    if (block != 0) GlobalFree(block);
    return 0;
  }
  std::memcpy(out, dib, table);
  std::memcpy(out + table, dib + table + gap, size - table - gap);
  GlobalUnlock(block);
  return block;
}

}  // namespace

}  // namespace user

using user::State;

// OpenClipboard
BOOL OpenClipboard(HWND hwnd) {
  if (hwnd != 0 && !IsWindow(hwnd)) return FALSE;
  if (State().open) return State().opener == hwnd;
  State().open = true;
  State().opener = hwnd;
  return TRUE;
}

// CloseClipboard
BOOL CloseClipboard() {
  if (!State().open) return FALSE;
  user::ReleaseTaken();
  State().open = false;
  State().opener = 0;
  return TRUE;
}

// EmptyClipboard
BOOL EmptyClipboard() {
  if (!State().open) return FALSE;
  user::ReleaseTaken();
  user::TheClipboardHost().Clear();
  return TRUE;
}

// SetClipboardData
HGLOBAL SetClipboardData(UINT format, HGLOBAL block) {
  std::vector<uint8_t> file;
  if (!State().open || format != CF_DIB || !user::BmpFileOf(block, file)) return 0;
  if (!user::TheClipboardHost().SetImage(file)) return 0;
  user::ReleaseTaken();
  // The desktop clipboard holds the bytes now; the block is done with.
  GlobalFree(block);
  return block;
}

// GetClipboardData
HGLOBAL GetClipboardData(UINT format) {
  if (!State().open || format != CF_DIB) return 0;
  if (State().taken != 0) return State().taken;
  std::vector<uint8_t> file;
  if (!user::TheClipboardHost().GetImage(file)) return 0;
  State().taken = user::DibBlockOf(file);
  return State().taken;
}

// IsClipboardFormatAvailable
BOOL IsClipboardFormatAvailable(UINT format) {
  return format == CF_DIB && user::TheClipboardHost().HasImage();
}
