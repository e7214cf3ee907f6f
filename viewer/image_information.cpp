/*
 * Builds the text that describes the shown picture and its file, and runs the dialog that displays
 * it. The extension picks one of three format readers, each of which reads its header from the
 * file again and writes either a summary with the companion documents or a header dump with the
 * palette. Everything is appended to one terminated string in a buffer of kInfoTextBytes, so each
 * step finds its place by measuring what is already there. The dialog owns that buffer from its
 * initialisation until it closes, and rebuilds the whole text at each switch of view.
 */
#include "image_information.h"

#include <cstdarg>
#include <cstring>

#include "brisa.h"
#include "kernel.h"
#include "mag_decoder.h"
#include "messages.h"
#include "mki_decoder.h"
#include "pi_decoder.h"
#include "viewer_window.h"

namespace {

// The file name label starts empty; OnInitDialog fills it.
constexpr DialogItemResource kInfoItems[] = {
    EditText(kInfoTextId, 4, 4, 292, 176,
             ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL),
    LText("", kInfoFileNameId, 4, 188, 170, 10),
    PushButton(kInfoDetailId, "詳細", 184, 185, 50, 14),
    PushButton(IDOK, "OK", 242, 185, 50, 14),
};

// A document is appended only while this much of the text is free, and its
// bytes stop this far short of the end, which leaves room for the end marks.
constexpr int kDocumentMinFree = 64;
// The end marks need at most 10 bytes: 2 for a CR LF, 7 for "[EOF]" with its CR LF, 1 for the
// terminator.
constexpr int kDocumentEndRoom = 16;
constexpr int kDocumentBlockBytes = 512;
constexpr BYTE kEndOfText = 0x1A;

constexpr int kMagIdBufferBytes = 34;
constexpr int kCommentBufferBytes = 514;
// The limit handed to the comment readers, two bytes below the size of the buffer they fill.
constexpr int kCommentMax = 512;
constexpr int kPiAuthorBytes = 20;
constexpr int kColorTableEntries = 256;

constexpr const char* kDocumentExtensions[] = {".hed", ".doc", ".txt"};

// Appends s to text, cut where the buffer ends.
void AppendText(char* text, const char* s) {
  int length = lstrlen(text);
  int n = lstrlen(s);
  // With the text kept to at most kInfoTextBytes - 1 characters, n cannot become negative. At
  // length 31990, for example, 9 more bytes fit; a full buffer takes 0.
  if (n > kInfoTextBytes - 1 - length) n = kInfoTextBytes - 1 - length;
  std::memcpy(text + length, s, n);
  text[length + n] = 0;
}

// Appends one wsprintf piece (at most kFormatBufferBytes) to text.
void AppendFormat(char* text, const char* format, ...) {
  char piece[kFormatBufferBytes];
  va_list args;
  va_start(args, format);
  wvsprintf(piece, format, args);
  va_end(args);
  AppendText(text, piece);
}

// Starts the text over, so a format reader that knows the colour count can replace the line
// BuildInformationText wrote first.
void SizeLine(char* text, const DibImage& image, int colors) {
  text[0] = 0;
  // The casts make the arguments match %li, since a variable argument list does no conversion to
  // the format's types.
  AppendFormat(text, Tr("●サイズ %li x %li  %i色"), static_cast<LONG>(image.width),
               static_cast<LONG>(image.height), colors);
  AppendText(text, "\r\n");
}

// The upper-cased file name with its extension.
void UpperFileName(char* out, const char* path) {
  MYMAKEPATH(out, path, "", "", nullptr, nullptr);
  AnsiUpper(out);
}

// Only the extension is replaced, so the documents are looked for beside the picture under its
// base name. A missing one adds nothing, and the loop goes on to the next.
void AppendDocuments(const char* filePath, char* text) {
  char documentPath[MAX_PATH_BYTES];
  for (const char* ext : kDocumentExtensions)
    if (MYMAKEPATH(documentPath, filePath, nullptr, nullptr, nullptr, ext)[0])
      AppendDocument(documentPath, text);
}

// The text is not touched until the header has been read, so a failed read leaves the size line
// already there.
void MagText(const char* filePath, const DibImage& image, int detail, char* text) {
  char idText[kMagIdBufferBytes];
  char comment[kCommentBufferBytes];
  MagHeader h;
  if (!LoadMagHeader(filePath, &h, idText, comment, kCommentMax)) return;
  int n = (h.screenMode & kScreenMode256) ? 256 : 16;
  if (detail == 0) {
    SizeLine(text, image, n);
    AppendText(text, Tr("●作者   "));
    AppendText(text, idText + 8);  // machine code and user name, as stored
    AppendText(text, "\r\n");
    AppendText(text, Tr("●メモ   "));
    AppendText(text, comment);
    AppendText(text, "\r\n");
    AppendDocuments(filePath, text);
    return;
  }
  text[0] = 0;
  AppendText(text, Tr("●ＭＡＧヘッダー"));
  AppendText(text, "\r\n");
  AppendFormat(text, "machine      Code:%02x, Flag:%02x\r\n", h.machineCode, h.machineFlag);
  AppendFormat(text, "screenMode   %02x\r\n", h.screenMode);
  AppendFormat(text, "Display      %03i,%03i - %03i,%03i\r\n", h.displayLeft, h.displayTop,
               h.displayRight, h.displayBottom);
  // The size of the A flags is the distance to the B flags: offsets 50 and 2d0 (hex) give 280.
  AppendFormat(text, "aFlgOff      %05lx(Size:%lx)\r\n", h.aFlgOff, h.bFlgOff - h.aFlgOff);
  AppendFormat(text, "bFlgOff      %05lx(Size:%lx)\r\n", h.bFlgOff, h.bFlgSize);
  AppendFormat(text, "pixelOff     %05lx(Size:%lx)\r\n", h.pixelOff, h.pixelSize);
  AppendText(text, Tr("●パレット(R,G,B)"));
  AppendText(text, "\r\n");
  AppendPaletteList(image.colors, n, text);
}

// Like MagText, it leaves the earlier size line in place when the header cannot be read. The
// summary has no memo line, and the colour count is fixed at 16.
void MkiText(const char* filePath, const DibImage& image, int detail, char* text) {
  MkiHeader h;
  char idText[kMkiIdBytes + 1];
  if (!ReadMkiHeader(filePath, &h, idText)) return;
  if (detail == 0) {
    SizeLine(text, image, 16);
    AppendText(text, Tr("●作者   "));
    AppendText(text, idText + kMkiSignatureBytes);  // machine code and user name, as stored
    AppendText(text, "\r\n");
    AppendDocuments(filePath, text);
    return;
  }
  text[0] = 0;
  AppendText(text, Tr("●ＭＫＩヘッダー"));
  AppendText(text, "\r\n");
  AppendFormat(text, "type         %s\r\n", h.xorRows == 2 ? "MAKI01A" : "MAKI01B");
  AppendFormat(text, "extension    %04x\r\n", h.extension);
  // right and bottom lie one past the last pixel, while the line shows inclusive edges: a right of
  // 640 prints as 639.
  AppendFormat(text, "Display      %03u,%03u - %03u,%03u\r\n", h.left, h.top, h.right - 1u, h.bottom - 1u);
  AppendFormat(text, "flag B       Size:%x\r\n", h.flagBSize);
  AppendFormat(text, "pixel A/B    Size:%x/%x\r\n", h.pixelASize, h.pixelBSize);
  AppendText(text, Tr("●パレット(R,G,B)"));
  AppendText(text, "\r\n");
  AppendPaletteList(image.colors, 16, text);
}

void PiText(const char* filePath, const DibImage& image, int detail, char* text) {
  PiHeader h;
  if (!ReadPiHeader(filePath, &h)) return;
  // The colour count follows from the planes: 4 give 16 colours, 8 give 256.
  int n = MYPOW(2, h.Plane);
  if (detail == 0) {
    SizeLine(text, image, n);
    char author[kPiAuthorBytes];
    char memo[kCommentBufferBytes];
    ReadPiComment(filePath, author, memo, kCommentMax);
    AppendText(text, Tr("●作者   "));
    // One leading blank is dropped, because the label already ends in blanks.
    AppendText(text, author[0] == ' ' ? author + 1 : author);
    AppendText(text, "\r\n");
    AppendText(text, Tr("●メモ   "));
    AppendText(text, memo);
    AppendText(text, "\r\n");
    AppendDocuments(filePath, text);
    return;
  }
  // A control byte (a 0 above all) in the saver's name would end or break
  // the line: it is shown as a blank.
  char saver[4];
  // The cast to BYTE matters where char is signed: the bytes of a double-byte character would be
  // negative there and turn into blanks.
  for (int i = 0; i < 4; ++i)
    saver[i] = static_cast<BYTE>(h.Saver[i]) < 0x20 ? ' ' : h.Saver[i];
  text[0] = 0;
  AppendText(text, Tr("●Ｐｉヘッダー"));
  AppendText(text, "\r\n");
  AppendFormat(text, "mode    %02x\r\n", h.mode);
  AppendFormat(text, "n/m     %i/%i\r\n", h.n, h.m);
  AppendFormat(text, "Saver   %c%c%c%c\r\n", saver[0], saver[1], saver[2], saver[3]);
  AppendFormat(text, "Plane   %i\r\n", h.Plane);
  // Width and height are unsigned 16-bit numbers.
  AppendFormat(text, "Width   %u\r\n", h.Width);
  AppendFormat(text, "Height  %u\r\n", h.Height);
  AppendText(text, Tr("●パレット(R,G,B)"));
  AppendText(text, "\r\n");
  AppendPaletteList(image.colors, n, text);
}

}  // namespace

extern const DialogResource kInfoDialogTemplate = {
    "DLG_INFO", "画像の情報", kDialogStyle | DS_SETFONT, "ＭＳ Ｐ明朝", 12, 0, 0, 300, 204,
    kInfoItems};

// Both room checks and the opening of the file come before the first append; that order is what
// keeps text unchanged when 0 is returned.
int AppendDocument(const char* documentPath, char* text) {
  if (kInfoTextBytes - lstrlen(text) < kDocumentMinFree) return 0;
  char name[MAX_PATH_BYTES];
  UpperFileName(name, documentPath);
  char heading[MAX_PATH_BYTES + 32];
  // The heading between line ends: "●ドキュメント【NAME】".
  lstrcpy(heading, "\r\n");
  wsprintf(heading + 2, Tr("●ドキュメント【%s】"), name);
  lstrcat(heading, "\r\n");
  // A long host file name must still leave room for some text and the end
  // marks after its heading.
  if (kInfoTextBytes - lstrlen(text) - lstrlen(heading) <= kDocumentEndRoom) return 0;
  HFILE file = _lopen(documentPath, OF_READ);
  if (file == HFILE_ERROR) return 0;
  AppendText(text, heading);

  int length = lstrlen(text);
  // With 1000 bytes in use, room is 30984, so the document can reach offset 31984 at most.
  int room = kInfoTextBytes - length - kDocumentEndRoom;
  // The cut may fall inside a double-byte character; its lead byte is then
  // left out, so the end marks stay readable.
  bool trailNext = false;
  bool leadPending = false;
  BYTE block[kDocumentBlockBytes];
  while (room > 0) {
    LONG got = _hread(file, block, kDocumentBlockBytes);
    if (got <= 0) break;
    // room also falls for a skipped 0x1A, so it counts bytes read rather than stored; the text can
    // only end up shorter than allowed.
    for (LONG i = 0; i < got && room > 0; ++i, --room) {
      BYTE c = block[i];
      if (c == kEndOfText) continue;
      text[length++] = static_cast<char>(c);
      // A byte that follows a lead byte is a trail byte even when its value lies in the lead
      // range, hence the test of trailNext first.
      leadPending = !trailNext && IsDBCSLeadByte(c);
      trailNext = leadPending;
    }
  }
  _lclose(file);
  if (leadPending) --length;
  text[length] = 0;

  // Measured again because a 0 byte inside the document ends the string early; the end marks must
  // follow the visible end.
  length = lstrlen(text);
  if (length == 0 || text[length - 1] != '\n') AppendText(text, "\r\n");
  AppendText(text, "[EOF]\r\n");
  return 1;
}

void AppendPaletteList(const RGBQUAD* colors, int n, char* text) {
  // The planes in a Pi header can ask for more than the table holds, so the cut keeps the loop
  // inside colors.
  if (n > kColorTableEntries) n = kColorTableEntries;
  for (int i = 0; i < n; ++i) {
    const RGBQUAD& c = colors[i];
    // Entries 3, 7, 11 and so on close a line. A full palette takes 256 x 14 bytes plus 64 line
    // ends, 3712 in all, well within the buffer.
    AppendFormat(text, (i + 1) % 4 == 0 ? "%3i:%02x,%02x,%02x  \r\n" : "%3i:%02x,%02x,%02x  ", i,
                 c.rgbRed, c.rgbGreen, c.rgbBlue);
  }
}

int BuildInformationText(const char* filePath, const DibImage& image, int detail, char* text) {
  // Until a header says otherwise the count is the one the viewer keeps
  // for the picture.
  SizeLine(text, image, static_cast<int>(image.header.biClrImportant));
  char ext[MAX_PATH_BYTES];
  MYMAKEPATH(ext, filePath, "", "", "", nullptr);
  // The comparison ignores case, so ".MAG" is recognised too.
  if (lstrcmpi(ext, ".mag") == 0)
    MagText(filePath, image, detail, text);
  else if (lstrcmpi(ext, ".pi") == 0)
    PiText(filePath, image, detail, text);
  else if (lstrcmpi(ext, ".mki") == 0)
    MkiText(filePath, image, detail, text);
  return lstrlen(text);
}

// Both pointers are kept, not copied: the path and the picture must outlive the dialog.
InfoDialog::InfoDialog(KObject* parentObject, const char* path, const DibImage* picture)
    : KDialog(parentObject, "DLG_INFO"), image(picture), filePath(path) {}

BOOL InfoDialog::OnInitDialog() {
  text = std::make_unique<char[]>(kInfoTextBytes);
  char name[MAX_PATH_BYTES];
  UpperFileName(name, filePath);
  // The prefix is 11 characters long, so the 16 extra bytes hold it beside the longest name.
  char line[MAX_PATH_BYTES + 16];
  wsprintf(line, "FileName : %s", name);
  SetDlgItemText(hwnd, kInfoFileNameId, line);
  detail = 0;
  Fill();
  PointAtControl(IDOK);
  // By the WM_INITDIALOG convention, FALSE keeps Windows from setting the default focus.
  return FALSE;
}

// The buffer goes before the dialog closes; a Fill that still arrives after that finds it null and
// does nothing.
void InfoDialog::OnOK(WORD, LONG) {
  text.reset();
  CloseDialog(IDOK);
}

void InfoDialog::OnCancel(WORD, LONG) {
  text.reset();
  CloseDialog(IDCANCEL);
}

void InfoDialog::OnCommand(WORD id, LONG) {
  if (id != kInfoDetailId) return;
  // Flips between 0 and 1; the subtraction yields an int, hence the cast back.
  detail = static_cast<int16_t>(1 - detail);
  Fill();
}

// The header and documents are read from disk each time, so switching views also picks up changes
// made to them meanwhile.
void InfoDialog::Fill() {
  if (!text) return;
  BuildInformationText(filePath, *image, detail, text.get());
  SetDlgItemText(hwnd, kInfoTextId, text.get());
}

// The dialog points into the window's own path and picture, which stay in place until Execute
// returns and the dialog is deleted.
void ShowImageInformation(ViewerWindow& w) {
  auto* dialog = new InfoDialog(&w, w.path, &w.current);
  dialog->Execute();
  delete dialog;
}
