// The Qt driver's text rasterizer for gdi (TextOut, GetTextExtent,
// GetTextMetrics).
#pragma once

#include "gdi.h"

namespace qtdriver {

// Installs the rasterizer into gdi; needs the QApplication to exist.
void InstallTextRasterizer();

// The installed font family drawn for a LOGFONT's face ("ＭＳ ゴシック" -> Noto Sans Mono CJK JP).
const char* FamilyFor(const LOGFONT& logFont);

}  // namespace qtdriver
