// Special open (commands 122-127): a second MAG file combined into the shown
// picture at its display rectangle (123), or its palette taken as the shown
// picture's colours (122). The attach commands 124-127 read the file's
// header and refresh the view, nothing more. Nothing is written to disk.
#pragma once

#include "dib_image.h"
#include "mag_decoder.h"

class ViewerWindow;

// Where a part picture lands: the rectangle (x, y, cx, cy) of picture and
// the place (srcX, srcY) of the decoded overlay it is copied from, both cut
// to the pictures' bounds.
struct PartPlacement {
  int x, y, cx, cy;
  int srcX, srcY;
};

// The placement of the overlay decoded from a MAG file with header h onto
// picture. 16-colour overlays are decoded from the multiple of 8 at or
// below displayLeft, 256-colour ones from the multiple of 4; 200-line
// overlays (and their rectangle) have every row twice. 0 when nothing of
// the rectangle lies on the picture.
int PlacePart(const MagHeader& h, const DibImage& overlay, const DibImage& picture,
              PartPlacement* place);

// Decodes the MAG file at path and copies its display rectangle onto
// picture at the same place; the pixel indexes are copied unchanged and
// nothing outside picture is written. wingDC is the viewer's WinG DC. 1 when
// the file was decoded, 0 otherwise (picture unchanged).
int CombinePartPicture(const char* path, HDC wingDC, DibImage* picture);

// Reads the palette of the MAG file at path (16 or 256 entries, as its
// header says) into picture's colour table and its bitmap's; entries the
// file does not hold in full stay as they were. The number of entries set.
int LoadMagPalette(const char* path, HDC wingDC, DibImage* picture);

// What a special open does with the chosen file.
enum SpecialOpenKind : int {
  kSpecialCombine,      // 123: its picture onto the shown one
  kSpecialLoadPalette,  // 122: its palette into the shown picture
  kSpecialAttach,       // 124-127: its header only; nothing is drawn
};

// Commands 122-127: the open dialog for a MAG file, then kind; the viewer
// then shows the chosen file's name, identification text and colour count.
void SpecialOpen(ViewerWindow& w, int kind);
