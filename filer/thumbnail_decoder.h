// Thumbnails through the decoder plug-ins. The plug-in for a file is chosen
// by its extension from the setting "DecKovaPath" (the MAG decoder's path;
// "deckpi" and "deckdib" beside it read .pi and .bmp), or, when that names
// no plug-in (no set-up yet, or its path gone), from the plug-ins installed
// beside the filer. It is asked for the picture's size, then asked to
// decode; it hands the pixels back through PUT, band by band in any order,
// and PUT scales them into the thumbnail.
#pragma once

#include "image_decode.h"
#include "thumbnail_list.h"

// The box every thumbnail fits in.
constexpr int16_t kThumbBoxWidth = 128;
constexpr int16_t kThumbBoxHeight = 96;

// The plug-in loaded for thumbnails: one at a time, kept from one file to
// the next while the extension stays the same.
struct ThumbnailDecoder {
  HINSTANCE module = 0;  // below 32: none loaded
  ImageDecodeProc imageDecode = nullptr;
  PutProc putThunk = nullptr;          // PUT's instance thunk, handed to every decode
  char ext[kThumbnailNameBytes] = {};  // the extension module was loaded for
  bool missing = false;  // the last load found no plug-in, by the setting or beside the filer
};

// The filer's loaded plug-in, to read only.
const ThumbnailDecoder& TheThumbnailDecoder();

// The thumbnail size of an iw x ih picture: 128 wide for pictures wider
// than 4:3, else 96 high; the width a multiple of 4. 0 when the picture has
// no size or its thumbnail would be empty.
int ThumbnailSize(int iw, int ih, int* tw, int* th);

// The plug-in for extension ext (".mag", ".pi", ...) into out
// (MAX_PATH_BYTES): decKovaPath itself, or its directory and extension with
// the name deckpi (.pi) or deckdib (.bmp). 0 when it does not fit.
int DecoderLibraryPath(char* out, const char* decKovaPath, const char* ext);

// The filer's PutProc: copies the delivered rows into the thumbnail being
// decoded, scaled (nearest neighbour) when the picture is not thumbnail
// sized. Pixels outside the picture are ignored, as is a call outside a
// decode. Returns 0.
int PUT(int x, int y, int width, int lines, int stride, char* data);

// Decodes the thumbnail of the file at path into entry, loading the plug-in
// the entry's extension needs (TheThumbnailDecoder().missing tells whether
// one was found); hwnd is handed to the plug-in and gives the screen's
// kind of bitmap. A null path only loads the plug-in. 1 when the entry has
// a thumbnail now.
int DecodeThumbnail(HWND hwnd, ThumbnailEntry& entry, const char* path);

// Makes PUT's thunk; the window calls it when it is created.
void OpenThumbnailDecoder();
// Frees the loaded plug-in, if any, and PUT's thunk; the window calls it
// when it goes down.
void CloseThumbnailDecoder();
