/*
 * Holds the one shared record, built on first call, whose palette decides whether a picture's
 * colours are realised before drawing.
 */
#include "viewer_state.h"

ViewerState& TheViewerState() {
  static ViewerState state;
  return state;
}

void PreparePicturePalette(HDC hdc, HDC wingDC, const DibImage& image) {
  HPALETTE palette = TheViewerState().palette;
  if (!palette) return;
  SelectPalette(hdc, palette, FALSE);
  RealizePalette(hdc);
  WinGSetDIBColorTable(wingDC, 0, image.header.biClrImportant, image.colors);
}
