// The user layer's host driver over Qt 6 Widgets: native windows, their
// presentation, menus, scroll bars, cursor, capture and the host's event
// loop, as the core asks for them (user/driver.h).
//
// Waiting: GetMessage blocks in the event dispatcher's
// processEvents(WaitForMoreEvents), with a single-shot QTimer for the
// timeout; another thread ends the wait with the dispatcher's wakeUp().
#include "qt_driver.h"
#include "qt_dialogs.h"
#include "qt_help.h"
#include "qt_instance_link.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <cstdlib>

#include "gdi/gdi_objects.h"
#include "host.h"
#include "qt_desktop_exchange.h"
#include "qt_menus.h"
#include "qt_text.h"
#include "qt_window.h"

namespace qtdriver {
namespace {

struct StandardCursor {
  WORD id;
  Qt::CursorShape shape;
};
constexpr StandardCursor kCursorTable[] = {
    {IDC_ARROW, Qt::ArrowCursor},      {IDC_IBEAM, Qt::IBeamCursor},
    {IDC_WAIT, Qt::WaitCursor},        {IDC_CROSS, Qt::CrossCursor},
    {IDC_UPARROW, Qt::UpArrowCursor},  {IDC_SIZE, Qt::SizeAllCursor},
    {IDC_ICON, Qt::ArrowCursor},       {IDC_SIZENWSE, Qt::SizeFDiagCursor},
    {IDC_SIZENESW, Qt::SizeBDiagCursor}, {IDC_SIZEWE, Qt::SizeHorCursor},
    {IDC_SIZENS, Qt::SizeVerCursor},
};

struct StandardIcon {
  WORD id;
  QStyle::StandardPixmap pixmap;
};
constexpr StandardIcon kIconTable[] = {
    {IDI_HAND, QStyle::SP_MessageBoxCritical},
    {IDI_QUESTION, QStyle::SP_MessageBoxQuestion},
    {IDI_EXCLAMATION, QStyle::SP_MessageBoxWarning},
    {IDI_ASTERISK, QStyle::SP_MessageBoxInformation},
};

QImage PictureImage(const user::PictureView& picture) {
  if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return {};
  return QImage(reinterpret_cast<const uchar*>(picture.pixels), picture.width, picture.height,
                static_cast<qsizetype>(picture.width) * 4, QImage::Format_ARGB32)
      .copy();
}

POINT ToPoint(QPoint p) { return {static_cast<int16_t>(p.x()), static_cast<int16_t>(p.y())}; }

class QtDriver final : public user::UserDriver {
 public:
  QtDriver() : dispatcher_(QAbstractEventDispatcher::instance()) {
    clock_.start();
    waitTimer_.setSingleShot(true);
  }

  // ---- Screen and metrics ----
  void ScreenSize(int* cx, int* cy) override {
    QSize size = QGuiApplication::primaryScreen()->size();
    *cx = size.width();
    *cy = size.height();
  }
  std::vector<RECT> Screens() override {
    std::vector<RECT> screens;
    QList<QScreen*> all = QGuiApplication::screens();
    all.removeOne(QGuiApplication::primaryScreen());
    all.prepend(QGuiApplication::primaryScreen());
    for (QScreen* screen : all) {
      QRect g = screen->geometry();
      screens.push_back({static_cast<int16_t>(g.left()), static_cast<int16_t>(g.top()),
                         static_cast<int16_t>(g.right() + 1), static_cast<int16_t>(g.bottom() + 1)});
    }
    return screens;
  }
  user::FrameMetrics Metrics() override { return CurrentMetrics(); }
  DWORD TickCount() override { return static_cast<DWORD>(clock_.elapsed()); }

  // ---- Native windows ----
  bool CreateNativeWindow(HWND hwnd, const user::NativeWindowShape& shape) override {
    if (FindHostWindow(hwnd) != nullptr) return false;
    HostWindow* related = FindHostWindow(shape.parent);
    if (shape.kind == user::NativeKind::kChild && !related) return false;
    // An owned top-level window is no Qt child of its owner: disabling the
    // owner (a modal dialog does) would disable it too. It stays above the
    // owner as its transient window instead.
    QWidget* parent = shape.kind == user::NativeKind::kChild ? related->client() : nullptr;
    auto* window = new HostWindow(hwnd, shape, parent);
    // A dialog frame is the desktop's dialog.
    if (shape.kind == user::NativeKind::kOverlapped && (shape.exStyle & WS_EX_DLGMODALFRAME))
      MakeDialogWindow(window);
    if (related && !parent) {
      window->winId();
      related->winId();
      if (window->windowHandle() && related->windowHandle())
        window->windowHandle()->setTransientParent(related->windowHandle());
    }
    window->hide();
    return true;
  }

  void DestroyNativeWindow(HWND hwnd) override {
    // Not deleteLater: it never runs under bare processEvents. Child host
    // windows go with it and leave the registry themselves.
    DeleteWhenSafe(FindHostWindow(hwnd));
  }

  void SetNativeStyle(HWND hwnd, DWORD style, DWORD exStyle) override {
    HostWindow* window = FindHostWindow(hwnd);
    if (window == nullptr) return;
    window->SetStyle(style);
    if (!window->IsTopLevel()) return;
    bool topmost = (exStyle & WS_EX_TOPMOST) != 0;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost) return;
    bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);  // hides the window
    if (visible) window->show();
  }

  void SetGeometry(HWND hwnd, const user::WindowGeometry& geometry) override {
    if (HostWindow* window = FindHostWindow(hwnd)) window->SetGeometry(geometry);
  }

  void Show(HWND hwnd, user::ShowState state) override {
    HostWindow* window = FindHostWindow(hwnd);
    if (window == nullptr) return;
    window->showState = state;
    if (state == user::ShowState::kHidden) {
      window->hide();
      return;
    }
    if (!window->IsTopLevel()) {
      window->show();
      return;
    }
    switch (state) {
      case user::ShowState::kMinimized: window->showMinimized(); break;
      case user::ShowState::kMaximized: window->showMaximized(); break;
      default: window->showNormal(); break;
    }
    MeasureFrame(*window);
  }

  // A window the host already has active is not asked again: the core
  // activates the window the host reports, and echoing that report back as
  // a new request let two late reports (the owner's, then the dialog's)
  // bounce between the windows for ever without a window manager.
  void Activate(HWND hwnd) override {
    HostWindow* window = FindHostWindow(hwnd);
    if (window == nullptr || !window->IsTopLevel() || window->isActiveWindow()) return;
    window->raise();
    window->activateWindow();
  }

  void SetTitle(HWND hwnd, const char* text) override {
    HostWindow* window = FindHostWindow(hwnd);
    if (window == nullptr || text == nullptr) return;
    // Stand-in names in a path show as the real names.
    std::string utf8;
    window->setWindowTitle(host::DisplayTextFromCp932(text, utf8) ? QString::fromStdString(utf8)
                                                                  : QString::fromLatin1(text));
  }

  void SetIcon(HWND hwnd, const user::PictureView& icon) override {
    HostWindow* window = FindHostWindow(hwnd);
    if (window == nullptr || !window->IsTopLevel()) return;
    QImage image = PictureImage(icon);
    if (!image.isNull()) {
      window->setWindowIcon(QIcon(QPixmap::fromImage(image)));
      return;
    }
    QIcon standard;
    for (const StandardIcon& entry : kIconTable)
      if (entry.id == icon.standardId) standard = QApplication::style()->standardIcon(entry.pixmap);
    window->setWindowIcon(standard);
  }

  void Present(HWND hwnd, const RECT& rect) override {
    if (HostWindow* window = FindHostWindow(hwnd))
      window->client()->update(QRect(rect.left, rect.top, rect.right - rect.left,
                                     rect.bottom - rect.top));
  }

  // ---- Menus ----
  void SetMenuBar(HWND hwnd, HMENU menu) override {
    HostWindow* window = FindHostWindow(hwnd);
    if (window != nullptr && window->IsTopLevel()) ShowMenuBar(window, menu);
  }

  UINT RunPopupMenu(HWND owner, HMENU menu, POINT screen) override {
    return RunPopup(FindHostWindow(owner), menu, QPoint(screen.x, screen.y));
  }

  void OpenMenuBar(HWND hwnd) override {
    HostWindow* window = FindHostWindow(hwnd);
    if (window != nullptr && window->IsTopLevel()) OpenBarForKeyboard(window);
  }

  // ---- Scroll bars ----
  void SetScrollBar(HWND hwnd, int bar, const user::ScrollBarState& state) override {
    HostWindow* window = FindHostWindow(hwnd);
    if (window != nullptr && (bar == SB_HORZ || bar == SB_VERT)) window->SetScrollBar(bar, state);
  }

  // ---- Cursor, pointer, keys ----
  // The arrow is Qt's own cursor; any other shape is the application's
  // override cursor, so it shows at once over every widget (the xcb
  // platform sends and flushes the change itself: no event processing).
  void SetCursorShape(const user::PictureView& cursor) override {
    QCursor shape;
    if (cursor.pixels != nullptr) {
      QImage image = PictureImage(cursor);
      if (image.isNull()) return;
      shape = QCursor(QPixmap::fromImage(image), cursor.hotX, cursor.hotY);
    } else {
      Qt::CursorShape standard = Qt::ArrowCursor;
      for (const StandardCursor& entry : kCursorTable)
        if (entry.id == cursor.standardId) standard = entry.shape;
      if (standard == Qt::ArrowCursor) {
        while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
        cursorPixels_ = nullptr;
        return;
      }
      shape = QCursor(standard);
    }
    const QCursor* current = QGuiApplication::overrideCursor();
    if (current != nullptr && cursor.pixels == cursorPixels_ &&
        (cursor.pixels != nullptr || current->shape() == shape.shape()))
      return;  // already showing (WM_SETCURSOR sets it at every move)
    cursorPixels_ = cursor.pixels;
    if (current == nullptr)
      QGuiApplication::setOverrideCursor(shape);
    else
      QGuiApplication::changeOverrideCursor(shape);
  }

  POINT CursorPos() override { return ToPoint(QCursor::pos()); }
  void SetCursorPos(POINT screen) override { QCursor::setPos(screen.x, screen.y); }

  bool KeyDown(int vk) override {
    switch (vk) {
      case VK_LBUTTON:
      case VK_RBUTTON:
      case VK_MBUTTON: {
        // Qt learns button state from events only: take in what is pending.
        Poll();
        Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
        return vk == VK_LBUTTON   ? buttons.testFlag(Qt::LeftButton)
               : vk == VK_RBUTTON ? buttons.testFlag(Qt::RightButton)
                                  : buttons.testFlag(Qt::MiddleButton);
      }
      case VK_SHIFT:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
      case VK_CONTROL:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
      case VK_MENU:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
      default:
        return KeyState(vk);
    }
  }

  void SetCapture(HWND hwnd) override {
    if (hwnd == 0) {
      if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
      return;
    }
    if (HostWindow* window = FindHostWindow(hwnd)) window->client()->grabMouse();
  }

  // ---- Events ----
  void Poll() override {
    DeletePendingWindows();
    dispatcher_->processEvents(QEventLoop::AllEvents);
  }

  bool Wait(int timeoutMs) override {
    DeletePendingWindows();
    if (timeoutMs == 0) {
      Poll();
      return true;
    }
    if (timeoutMs > 0) waitTimer_.start(timeoutMs);
    dispatcher_->processEvents(QEventLoop::WaitForMoreEvents);
    waitTimer_.stop();
    return true;
  }

  void WakeUp() override { dispatcher_->wakeUp(); }

 private:
  QAbstractEventDispatcher* dispatcher_;
  QElapsedTimer clock_;
  QTimer waitTimer_;  // its timeout only ends a wait
  const uint32_t* cursorPixels_ = nullptr;
};

}  // namespace
}  // namespace qtdriver

void InstallQtDriver(int& argc, char** argv) {
  static qtdriver::QtDriver* driver = nullptr;
  if (driver != nullptr) return;
  if (std::getenv("DISPLAY") != nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr)
    setenv("QT_QPA_PLATFORM", "xcb", 0);
  // Lives to process exit, as the programs' windows do.
  static auto* application = new QApplication(argc, argv);
  application->setQuitOnLastWindowClosed(false);
  driver = new qtdriver::QtDriver;
  user::InstallDesktop({.windows = driver,
                        .clipboard = qtdriver::QtClipboardSection(),
                        .drag = qtdriver::QtDragSection(),
                        .dialogs = qtdriver::QtDialogSection(),
                        .help = qtdriver::QtHelpSection(),
                        .instanceLink = qtdriver::QtInstanceLinkSection(),
                        .text = qtdriver::QtTextSection()});
  qtdriver::ProbeFrames();
  QSize screen = QGuiApplication::primaryScreen()->size();
  SetScreenSize(screen.width(), screen.height());
}
