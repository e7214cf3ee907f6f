// The viewer's toolbar: a row of push buttons above the image view, drawn
// from the 16-colour pictures of the resource "DIB_TOOL". A button posts its
// command to the main window as WM_COMMAND, the stepping and full-screen
// buttons at the press, the others at the release over the button.
#pragma once

#include "framework.h"

constexpr int16_t kToolSeparator = -1;

struct ToolButton {
  int16_t command;  // kToolSeparator for a gap
  int16_t imageX;   // the picture's x in the bitmap
  int16_t buttonX;  // laid out by the Toolbar constructor
};

constexpr int kToolButtonCount = 9;
// In toolbar order; separators take an entry of their own. The toolbar
// keeps its own copy with the positions filled in.
extern const ToolButton kToolButtons[kToolButtonCount];

class Toolbar : public KSWindow {
 public:
  // documentPresent: the viewer's flag telling whether the shown file has a
  // companion document (1) or not (0); it selects the information button's
  // face and must outlive the toolbar.
  Toolbar(KObject* parent, WORD childId, const WORD& documentPresent);
  ~Toolbar() override;

  void OnPaint(HDC hdc, PAINTSTRUCT* ps) override;
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Draws the information button again, raised, with the face the flag
  // selects now.
  void RedrawInfoButton();
  void DrawButton(HDC hdc, int index, int pressed);

  WORD buttonCount = kToolButtonCount;
  WORD pressed = 0;      // 1 while the captured button is drawn pressed
  int16_t captured = -1;  // index of the button holding the capture, -1 none
  ToolButton buttons[kToolButtonCount];

 private:
  void ButtonLogic(UINT msg, LPARAM lParam);
  void PostCommand(int index);
  const WORD& documentPresent;
};
