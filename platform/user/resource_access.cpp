// Resources by type: the program's custom resources found by name and type,
// loaded as writable copies, and bitmaps made from "BITMAP" resources that
// hold a whole BMP file.
//
// A BMP file as LoadBitmap reads it (little-endian):
//
//   offset  size  field
//   0       14    BITMAPFILEHEADER: "BM", file size, 0, 0, offset of the pixels
//   14      40+   BITMAPINFOHEADER: biSize >= 40, width > 0, height != 0
//                 (negative: top row first), planes 1, bits 1/4/8/24, BI_RGB
//   14+biSize     colour table: biClrUsed (0: 2^bits) RGBQUADs, bits <= 8
//   bfOffBits     rows of ((width * bits + 31) / 32) * 4 bytes
#include <cstring>
#include <vector>

#include "dib_layout.h"
#include "kernel/handle_table.h"
#include "resources.h"
#include "shell_exec.h"

namespace {

// A loaded resource: the program's bytes copied, so the caller may write.
struct LoadedResource {
  std::vector<BYTE> bytes;
  int locks = 0;
};

HandleTable<LoadedResource>& Loaded() {
  static HandleTable<LoadedResource> table;
  return table;
}

// Resource handles are the table position plus one.
const CustomResource* Resource(HRSRC h) {
  std::span<const CustomResource> list = ProgramResources().custom;
  if (h == 0 || h > list.size()) return nullptr;
  return &list[h - 1];
}

struct Bmp {
  BITMAPINFOHEADER header;
  std::vector<RGBQUAD> colors;
  const BYTE* pixels;
  size_t stride;
  int height;  // rows
};

// Checks every field and range against the resource's size.
bool ParseBmp(const BYTE* data, size_t size, Bmp* bmp) {
  constexpr DibRules kRead{DibDepth(1) | DibDepth(4) | DibDepth(8) | DibDepth(24)};
  DibLayout layout;
  if (CheckBmpFile(data, size, kRead, &layout) != DibFault::kNone) return false;
  BITMAPINFOHEADER& h = bmp->header;
  std::memcpy(&h, data + layout.headerOffset, sizeof h);
  const size_t colors = layout.bitCount <= 8 ? static_cast<size_t>(layout.tableEntries) : 0;
  bmp->colors.resize(colors);
  if (colors) std::memcpy(bmp->colors.data(), data + layout.tableOffset, colors * sizeof(RGBQUAD));
  bmp->height = layout.height;
  bmp->stride = layout.rowBytes;
  bmp->pixels = data + layout.bitsOffset;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biClrUsed = static_cast<DWORD>(colors);
  return true;
}

// The header followed by a full 256-entry table, as the GDI calls read it.
std::vector<BYTE> InfoOf(const Bmp& bmp) {
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  std::memcpy(info.data(), &bmp.header, sizeof bmp.header);
  if (!bmp.colors.empty())
    std::memcpy(info.data() + sizeof bmp.header, bmp.colors.data(),
                bmp.colors.size() * sizeof(RGBQUAD));
  return info;
}

HBITMAP IndexedBitmap(const Bmp& bmp, const BITMAPINFO* info) {
  void* bits = nullptr;
  HBITMAP bitmap = WinGCreateBitmap(0, info, &bits);
  if (bitmap) std::memcpy(bits, bmp.pixels, bmp.stride * bmp.height);
  return bitmap;
}

HBITMAP TrueColourBitmap(const Bmp& bmp, const BITMAPINFO* info) {
  int width = bmp.header.biWidth;
  HBITMAP bitmap = CreateCompatibleBitmap(0, width, bmp.height);
  HDC dc = bitmap ? CreateCompatibleDC(0) : 0;
  if (!dc) {
    if (bitmap) DeleteObject(bitmap);
    return 0;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  int rows = StretchDIBits(dc, 0, 0, width, bmp.height, 0, 0, width, bmp.height, bmp.pixels, info,
                           DIB_RGB_COLORS, SRCCOPY);
  SelectObject(dc, old);
  DeleteDC(dc);
  if (rows == 0) {
    DeleteObject(bitmap);
    return 0;
  }
  return bitmap;
}

}  // namespace

// FindResource
HRSRC FindResource(HINSTANCE, const char* name, const char* type) {
  if (!name || !type) return 0;
  std::span<const CustomResource> list = ProgramResources().custom;
  for (size_t i = 0; i < list.size(); ++i) {
    const CustomResource& r = list[i];
    if (r.name && r.type && lstrcmpi(r.name, name) == 0 && lstrcmpi(r.type, type) == 0)
      return static_cast<HRSRC>(i + 1);
  }
  return 0;
}

// SizeofResource
DWORD SizeofResource(HINSTANCE, HRSRC resource) {
  const CustomResource* r = Resource(resource);
  return r ? static_cast<DWORD>(r->size) : 0;
}

// LoadResource
HGLOBAL LoadResource(HINSTANCE, HRSRC resource) {
  const CustomResource* r = Resource(resource);
  if (!r || (!r->data && r->size)) return 0;
  auto loaded = std::make_unique<LoadedResource>();
  const BYTE* data = static_cast<const BYTE*>(r->data);
  loaded->bytes.assign(data, data + r->size);
  return Loaded().Add(std::move(loaded));
}

// LockResource
void* LockResource(HGLOBAL loaded) {
  LoadedResource* r = Loaded().Get(loaded);
  if (!r) return nullptr;
  ++r->locks;
  return r->bytes.data();
}

// UnlockResource: TRUE while locks remain.
BOOL UnlockResource(HGLOBAL loaded) {
  LoadedResource* r = Loaded().Get(loaded);
  if (!r || r->locks == 0) return FALSE;
  return --r->locks > 0;
}

// FreeResource
BOOL FreeResource(HGLOBAL loaded) { return Loaded().Remove(loaded) ? FALSE : TRUE; }

// LoadBitmap
HBITMAP LoadBitmap(HINSTANCE instance, const char* name) {
  const CustomResource* r = Resource(FindResource(instance, name, "BITMAP"));
  Bmp bmp;
  if (!r || !r->data || !ParseBmp(static_cast<const BYTE*>(r->data), r->size, &bmp)) return 0;
  std::vector<BYTE> info = InfoOf(bmp);
  const BITMAPINFO* bi = reinterpret_cast<const BITMAPINFO*>(info.data());
  return bmp.header.biBitCount == 8 ? IndexedBitmap(bmp, bi) : TrueColourBitmap(bmp, bi);
}
