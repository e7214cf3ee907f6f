// The image information dialog (command 120): the shown picture's size and
// colour count, the author and memo from its file's header and the text of
// every companion document; "詳細" switches to a dump of the MAG or Pi header
// with the whole palette. The texts are built by plain functions into one
// buffer of kInfoTextBytes.
#pragma once

#include <memory>

#include "dialogs.h"
#include "dib_image.h"
#include "framework.h"

class ViewerWindow;

// The dialog's text never grows beyond this, terminator included.
constexpr int kInfoTextBytes = 32000;

// Control ids of "DLG_INFO".
constexpr int kInfoTextId = 120;      // the read-only multi-line edit
constexpr int kInfoFileNameId = 108;  // "FileName : %s"
constexpr int kInfoDetailId = 143;    // "詳細": summary <-> header view

extern const DialogResource kInfoDialogTemplate;

// Appends the document at documentPath to text (a terminated string in a
// buffer of kInfoTextBytes): a heading with its upper-cased file name in
// 【】, its bytes without 0x1A up to 16 bytes short of the buffer's end, a
// CR LF unless it ends with a line break, and "[EOF]". 1 when appended; 0
// when there is no such file or too little room is left (then text is
// unchanged).
int AppendDocument(const char* documentPath, char* text);

// Appends n entries of colors as "%3i:%02x,%02x,%02x  " (red, green, blue),
// four to a line; n is cut to the 256 entries a colour table has.
void AppendPaletteList(const RGBQUAD* colors, int n, char* text);

// Builds the dialog's whole text for filePath shown as image into text
// (kInfoTextBytes): detail 0 the summary (size, author, memo, the documents
// .hed, .doc and .txt in this order), 1 the header dump with the palette.
// Files other than MAG and Pi, and files whose header cannot be read, get
// the size line alone. Returns the text's length.
int BuildInformationText(const char* filePath, const DibImage& image, int detail, char* text);

class InfoDialog : public KDialog {
 public:
  InfoDialog(KObject* parent, const char* filePath, const DibImage* image);

  BOOL OnInitDialog() override;
  void OnOK(WORD id, LONG lParam) override;
  void OnCancel(WORD id, LONG lParam) override;
  void OnCommand(WORD id, LONG lParam) override;
  // Builds the text of the current view and shows it.
  void Fill();

  const DibImage* image;
  int16_t detail = 0;  // 0 summary, 1 header view
  const char* filePath;
  std::unique_ptr<char[]> text;  // kInfoTextBytes while the dialog runs
};

// Command 120: the dialog for the shown file and picture.
void ShowImageInformation(ViewerWindow& w);
