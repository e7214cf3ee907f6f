// The clipboard: CF_DIB only, exchanged with the desktop clipboard as a BMP
// image, so an image copied here pastes in other programs and the reverse.
//
// One window at a time holds the clipboard open. SetClipboardData hands the
// block to the clipboard, which frees it; GetClipboardData returns a block the
// clipboard keeps until CloseClipboard (the caller reads it, never frees it).
#pragma once

#include "user.h"

constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_PALETTE = 9;

// FALSE while another window holds the clipboard open, or for an invalid hwnd
// (0 opens it for the program itself).
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
// Clears every format; the window that opened the clipboard becomes its owner.
BOOL EmptyClipboard();
// (CF_DIB, a packed DIB block, may still be locked): on success the clipboard
// frees the block and returns the handle, which is no longer valid; 0 (the caller keeps the block) when the
// clipboard is not open, the format is not CF_DIB or the block is no DIB.
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);
// The clipboard's CF_DIB as a packed DIB block, 0 when there is none or the
// clipboard is not open.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
