// Text: TextOut, extents and metrics through the rasterizer the host driver
// installs. gdi fills the opaque background itself; the rasterizer paints
// glyphs only.
#include "gdi_objects.h"

namespace {

const TextRasterizer* g_rasterizer = nullptr;

}  // namespace

void SetTextRasterizer(const TextRasterizer* rasterizer) { g_rasterizer = rasterizer; }
