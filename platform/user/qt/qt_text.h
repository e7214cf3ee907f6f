// The Qt driver's text rasterizer for gdi (TextOut, GetTextExtent,
// GetTextMetrics).
#pragma once

namespace qtdriver {

// Installs the rasterizer into gdi; needs the QApplication to exist.
void InstallTextRasterizer();

}  // namespace qtdriver
