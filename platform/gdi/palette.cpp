// Palettes and device capabilities. The display is true colour unless the
// palette-device switch is on; then it acts as a 256-colour device whose
// system palette RealizePalette fills from the DC's logical palette.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi_objects.h"

namespace {

constexpr int kSystemPaletteSize = 256;
constexpr int kStaticColours = 20;  // 10 at each end of the system palette

struct Device {
  int screenWidth = 640, screenHeight = 480;
  int paletteDevice = -1;  // -1: not yet read from the environment
  PALETTEENTRY system[kSystemPaletteSize] = {};
  bool systemFilled = false;  // system starts as the default palette's colours
};

Device& TheDevice() {
  static Device device;
  return device;
}

const Palette* PaletteOf(HGDIOBJ h) {
  const GdiObject* o = LookupGdiObject(h);
  return o && o->kind == GdiKind::kPalette ? static_cast<const Palette*>(o) : nullptr;
}

// The system slot of entry i of palette p: the default palette's static
// colours sit at both ends, other palettes fill the table from slot 0.
int SlotOf(const Palette* p, int i) {
  bool isDefault = PaletteOf(GetStockObject(DEFAULT_PALETTE)) == p;
  return isDefault && i >= kStaticColours / 2 ? i + kSystemPaletteSize - kStaticColours : i;
}

PALETTEENTRY* SystemPalette() {
  Device& d = TheDevice();
  if (!d.systemFilled) {
    const Palette* standard = PaletteOf(GetStockObject(DEFAULT_PALETTE));
    for (int i = 0; standard && i < standard->count; ++i)
      d.system[SlotOf(standard, i)] = standard->entries[i];
    d.systemFilled = true;
  }
  return d.system;
}

}  // namespace

void SetScreenSize(int width, int height) {
  TheDevice().screenWidth = width;
  TheDevice().screenHeight = height;
}

bool IsPaletteDevice() {
  Device& d = TheDevice();
  if (d.paletteDevice < 0) {
    const char* value = std::getenv("KOVA_PALETTE_DEVICE");
    d.paletteDevice = value && std::strcmp(value, "1") == 0;
  }
  return d.paletteDevice;
}

void SetPaletteDeviceForTests(bool on) { TheDevice().paletteDevice = on; }

// CreatePalette
HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > kSystemPaletteSize)
    return 0;
  auto p = std::make_unique<Palette>();
  p->count = palette->palNumEntries;
  std::memcpy(p->entries, palette->palPalEntry, p->count * sizeof(PALETTEENTRY));
  return AddGdiObject(std::move(p));
}

// RealizePalette
UINT RealizePalette(HDC h) {
  DeviceContext* dc = LookupDc(h);
  const Palette* p = dc ? PaletteOf(dc->palette) : nullptr;
  if (!p || !IsPaletteDevice()) return 0;
  PALETTEENTRY* system = SystemPalette();
  UINT changed = 0;
  for (int i = 0; i < p->count; ++i) {
    PALETTEENTRY& slot = system[SlotOf(p, i)];
    const PALETTEENTRY& e = p->entries[i];
    if (slot.peRed != e.peRed || slot.peGreen != e.peGreen || slot.peBlue != e.peBlue) ++changed;
    slot = {e.peRed, e.peGreen, e.peBlue, 0};
  }
  return changed;
}

// GetSystemPaletteEntries
UINT GetSystemPaletteEntries(HDC h, UINT start, UINT count, PALETTEENTRY* entries) {
  if (!LookupDc(h) || !entries || !IsPaletteDevice() || start >= kSystemPaletteSize) return 0;
  UINT n = std::min<UINT>(count, static_cast<UINT>(kSystemPaletteSize - start));
  std::memcpy(entries, SystemPalette() + start, n * sizeof(PALETTEENTRY));
  return n;
}

// GetDeviceCaps: the display's capabilities, whatever the DC draws into.
int GetDeviceCaps(HDC h, int index) {
  if (!LookupDc(h)) return 0;
  const Device& d = TheDevice();
  bool palette = IsPaletteDevice();
  switch (index) {
    case HORZRES: return d.screenWidth;
    case VERTRES: return d.screenHeight;
    case BITSPIXEL: return palette ? 8 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return palette ? kStaticColours : -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
             (palette ? RC_PALETTE : 0);
    case SIZEPALETTE: return palette ? kSystemPaletteSize : 0;
    case NUMRESERVED: return palette ? kStaticColours : 0;
    case COLORRES: return palette ? 18 : 24;
    default: return 0;
  }
}
