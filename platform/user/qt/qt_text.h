// The Qt driver's text rasterizer for gdi (TextOut, GetTextExtent,
// GetTextMetrics).
#pragma once

#include "gdi.h"
#include "user/desktop.h"

namespace qtdriver {

// The text section: gdi's text drawn with Qt; needs the QApplication to exist.
const TextRasterizer* QtTextSection();

// The installed font family drawn for a LOGFONT's face ("ＭＳ ゴシック" -> Noto Sans Mono CJK JP).
const char* FamilyFor(const LOGFONT& logFont);

}  // namespace qtdriver
