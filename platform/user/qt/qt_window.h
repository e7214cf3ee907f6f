// The Qt widgets behind the user layer's windows.
//
// Every window is a HostWindow: a plain QWidget (a top-level Qt::Window, or
// a child widget of its parent's client widget) with a zero-margin grid
// layout holding the menu bar (top-level windows with a menu), the client
// widget and the window's two scroll bars:
//
//   +---------------------------+
//   | menu bar (non-native)     |   fixed height: one row, SM_CYMENU
//   +-----------------------+---+
//   | client widget         | v |   client: presents the window surface
//   |                       | b |
//   +-----------------------+---+
//   | horizontal bar        |   |   corner shown with both bars
//   +-----------------------+---+
//
// Children and popups with a border (WS_BORDER) keep it as the layout's
// margin, drawn in the window-frame colour; a top-level window's frame is
// the window manager's, outside the widget.
//
// The widgets only present and report: the window's state (geometry, bar
// ranges, menus) lives in the core, which tells the driver what to show.
#pragma once

#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include "user/driver.h"

class QGridLayout;

namespace qtdriver {

class HostWindow;

// A window's scroll bar (SB_HORZ or SB_VERT). Qt's own stepping is undone:
// the thumb moves only when the core sets the position, and every use
// reports SB_* codes, ending with SB_ENDSCROLL.
class HostScrollBar : public QScrollBar {
 public:
  HostScrollBar(HWND hwnd, int bar, QWidget* parent);
  void SetState(const user::ScrollBarState& state);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void Action(int action);
  void Report(WPARAM code, int pos);

  HWND hwnd_;
  int bar_;
  int corePos_ = 0;        // the position the core last set
  bool interacting_ = false;  // a press on the bar is in progress
};

// The client area: paints the window surface and reports mouse input in
// client coordinates.
class ClientWidget : public QWidget {
 public:
  ClientWidget(HostWindow* window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void Mouse(QMouseEvent* event, bool down, bool twice);

  HostWindow* window_;
};

class HostWindow : public QWidget {
 public:
  HostWindow(HWND hwnd, const user::NativeWindowShape& shape, QWidget* parent);
  ~HostWindow() override;

  HWND hwnd() const { return hwnd_; }
  bool IsTopLevel() const { return kind_ != user::NativeKind::kChild; }
  user::NativeKind kind() const { return kind_; }
  DWORD style() const { return style_; }
  ClientWidget* client() const { return client_; }
  HostScrollBar* scrollBar(int bar) const { return bars_[bar]; }
  QMenuBar* menuBar() const { return menuBar_; }

  void SetGeometry(const user::WindowGeometry& geometry);
  // The window's WS_* style; an overlapped window without WS_THICKFRAME
  // has its size fixed for the window manager (minimum = maximum).
  void SetStyle(DWORD style);
  void SetScrollBar(int bar, const user::ScrollBarState& state);
  // The menu bar widget: made or removed; its contents belong to qt_menus.
  QMenuBar* EnsureMenuBar();
  void RemoveMenuBar();
  // The menu shown in the bar and the menu-mode state of qt_menus.
  HMENU menu = 0;
  bool menuMode = false;
  bool menuRebuildPending = false;
  // The show state the core last asked for (host changes are reported).
  user::ShowState showState = user::ShowState::kHidden;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Key(QKeyEvent* event, bool down);
  void UpdateLayout();
  void UpdateSizeHints();

  HWND hwnd_;
  user::NativeKind kind_;
  DWORD style_;
  QGridLayout* layout_;
  QMenuBar* menuBar_ = nullptr;
  ClientWidget* client_;
  HostScrollBar* bars_[2];
  QWidget* corner_;
  user::WindowGeometry geometry_ = {};  // as the core last set it
  bool settingGeometry_ = false;
  // After a resize by the host: checks that the host took the size the
  // program answered with (ReassertSize), a few times while it has not.
  QTimer settle_;
  int settleTries_ = 0;
};

// Marks a host callback that sends messages synchronously (WM_SIZE,
// WM_ACTIVATE, WM_INITMENU, ...): the program may destroy windows in its
// handlers, and Qt must not have a widget deleted under its own event.
class CallbackScope {
 public:
  CallbackScope();
  ~CallbackScope();
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;
  static bool Active();
};

// Takes the window out of the registry and deletes it (with its child
// widgets) at once, or, inside a callback, hidden at the next Poll or Wait.
void DeleteWhenSafe(HostWindow* window);
void DeletePendingWindows();

// The host window of hwnd, or null.
HostWindow* FindHostWindow(HWND hwnd);
// The flags of every dialog, the program's and the desktop's: a title and
// a close box, no minimise or maximise buttons.
inline Qt::WindowFlags DialogWindowFlags() {
  return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}
// Makes dialog a dialog as DialogWindowFlags says, and one that the window
// manager does not keep minimised: some (openbox) offer minimise on every
// dialog whatever its hints say, and minimising a dialog takes its owner
// with it; the dialog shows again at once, and its owner with it.
void MakeDialogWindow(QWidget* dialog);
// Every host window (for metrics and capture).
const std::vector<HostWindow*>& HostWindows();

// The host's non-client measures as they are now.
user::FrameMetrics CurrentMetrics();
// Asks the window manager for its frames before any window is shown (X11).
void ProbeFrames();
// Measures the frame the host put around a shown top-level window.
void MeasureFrame(const HostWindow& window);

// The virtual key (VK_*) of a Qt key, 0 when there is none.
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
// The CP932 character a key event types (lead << 8 | trail for a
// double-byte character), 0 when none.
WORD CharacterOf(const QString& text);
// Records physical key state for KeyDown.
void SetKeyState(int vk, bool down);
bool KeyState(int vk);

}  // namespace qtdriver
