// The viewer's status line below the image view: its window text in two
// sunken panes, the first 20 bytes (the image's label) on the left, the rest
// (comment, size and colours) on the right.
#pragma once

#include "framework.h"

// The label pane holds the first this many bytes of the text. The split
// counts bytes, so the viewer pads its label to this many characters.
constexpr int kStatusLabelBytes = 20;

class StatusLine : public KSWindow {
 public:
  StatusLine(KObject* parent, WORD childId);
  ~StatusLine() override;

  void OnPaint(HDC hdc, PAINTSTRUCT* ps) override;
  // Files dropped here go to the main window, as from the image view.
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
