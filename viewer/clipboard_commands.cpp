// Copy and paste through the clipboard. The conversions between the
// picture and the packed DIB are in the image library; here are the
// clipboard calls, the slot bookkeeping and the messages.
#include "clipboard_commands.h"

#include <cstring>

#include "brisa.h"
#include "clipboard.h"
#include "content_box.h"
#include "dib_exchange.h"
#include "viewer_window.h"

namespace {

constexpr char kNoImage[] = "画像がロードされていません";
constexpr char kNothingToPaste[] = "ペースト出来ませんでした";
// The system's own text for a refused picture; it differs from the one above.
constexpr char kPasteRefused[] = "ペースト出来ませんでしだ";
constexpr char kPastedName[] = "notitle";

}  // namespace

void CopyImage(ViewerWindow& w, int skipBlank) {
  if (!w.HasImage()) {
    w.Message(kNoImage);
    return;
  }
  const DibImage& image = w.current;
  int left = 0, top = 0, right = image.width - 1, bottom = image.height - 1;
  if (skipBlank) {
    RECT box = {0, 0, static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
    FindContentBox(&box, image.bits, image.stride, image.width, image.height, 0);
    // The edges are never negative: read as unsigned they hold pictures up
    // to 65536 pixels wide.
    left = static_cast<uint16_t>(box.left);
    top = static_cast<uint16_t>(box.top);
    right = static_cast<uint16_t>(box.right);
    bottom = static_cast<uint16_t>(box.bottom);
  }
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  HGLOBAL block = BuildClipboardDib(&image, left, top, right, bottom);
  if (block && OpenClipboard(w.hwnd)) {
    EmptyClipboard();
    if (SetClipboardData(CF_DIB, block)) block = 0;  // the clipboard's now
    CloseClipboard();
  }
  // A block the clipboard did not take is still ours.
  if (block) GlobalFree(block);
  SetCursor(cursor);
}

void PasteImage(ViewerWindow& w) {
  if (!OpenClipboard(w.hwnd)) return;
  HGLOBAL block = GetClipboardData(CF_DIB);
  if (!block) {
    CloseClipboard();
    w.Message(kNothingToPaste);
    return;
  }
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  int ok = DibImageFromClipboardDib(block, w.wingDC, &w.current);
  CloseClipboard();
  if (ok) {
    // Slot 1 held the picture shown until now; it holds the pasted one.
    DibImage& slot = w.Slot(1);
    if (slot.bitmap) DeleteObject(slot.bitmap);
    w.SlotIndex(1) = -1;
    slot = w.current;
    w.ShownFacts() = PictureFacts{};  // a pasted picture came from no file
    char named[MAX_PATH_BYTES];
    if (MYMAKEPATH(named, w.path, nullptr, nullptr, kPastedName, nullptr)[0])
      std::strcpy(w.path, named);
    w.AfterLoad();
  } else {
    // The conversion may have written into the record already.
    w.current = w.Slot(1);
    w.Message(kPasteRefused);
  }
  SetCursor(cursor);
}
