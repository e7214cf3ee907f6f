// HostWindow, its client widget and its scroll bars: how Qt input becomes
// the core's mouse, key, resize, close and scroll reports.
#include "qt_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include <algorithm>
#include <bitset>
#include <string>

#include "host.h"
#include "qt_window_manager.h"

namespace qtdriver {
namespace {

std::vector<HostWindow*>& Registry() {
  static auto* windows = new std::vector<HostWindow*>;
  return *windows;
}

// Windows destroyed inside a callback, deleted once it has returned.
std::vector<QPointer<HostWindow>>& Pending() {
  static auto* windows = new std::vector<QPointer<HostWindow>>;
  return *windows;
}

int g_callbackDepth = 0;

void Unregister(HostWindow* window) {
  std::vector<HostWindow*>& windows = Registry();
  windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

// The frames the host draws around overlapped windows: one for windows
// the user can resize (WS_THICKFRAME), one for fixed-size windows (a
// window manager leaves the resize handles off those). Qt's offscreen
// platform gives every decorated window a 2-pixel margin on each side; on
// X11 the window manager tells its frames before any window is shown
// (ProbeFrames) or, failing that, once one is (MeasureFrame); without a
// window manager there is none.
struct FrameSizes {
  int x = 0, top = 0, bottom = 0;
  bool measured = false;
  bool told = false;  // by the window manager before any window was shown
};
FrameSizes& Frame(bool sizing) {
  static FrameSizes frames[2];
  FrameSizes& frame = frames[sizing ? 1 : 0];
  if (!frame.measured && QGuiApplication::platformName() == QLatin1String("offscreen")) {
    frame = {2, 2, 2, true};
  }
  return frame;
}

bool Sizing(DWORD style) { return (style & WS_THICKFRAME) != 0; }

constexpr int kBorder = 1;        // WS_BORDER of children and popups, drawn by HostWindow
constexpr int kSettleMs = 150;    // how long after a host resize its size is checked
constexpr int kSettleTries = 20;  // checks while the host keeps another size
constexpr int kProbeSize = 100;   // any size: a fixed one only marks the window as not resizable

// Qt's angle delta counts a notch as 120, as WM_MOUSEWHEEL does; a wheel
// turned sideways counts as the vertical one.
int WheelDelta(const QWheelEvent* event) {
  QPoint delta = event->angleDelta();
  return delta.y() != 0 ? delta.y() : delta.x();
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

struct KeyMapping {
  int qtKey;
  int vk;
};
// Keys whose virtual key is not their character; letters and digits map to
// their upper-case ASCII codes, F1 to F12 to VK_F1 onwards. Punctuation gets
// the US-layout OEM codes of the original platform.
constexpr KeyMapping kKeyTable[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},      {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},      {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},      {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},      {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},          {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},            {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT},    {Qt::Key_Print, VK_SNAPSHOT},  {Qt::Key_Execute, VK_EXECUTE},
    {Qt::Key_Insert, VK_INSERT},    {Qt::Key_Delete, VK_DELETE},   {Qt::Key_Help, VK_HELP},
    {Qt::Key_NumLock, VK_NUMLOCK},  {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, 0xBA},      {Qt::Key_Colon, 0xBA},         {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},           {Qt::Key_Comma, 0xBC},         {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},          {Qt::Key_Underscore, 0xBD},    {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},        {Qt::Key_Slash, 0xBF},         {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},      {Qt::Key_AsciiTilde, 0xC0},    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},      {Qt::Key_Backslash, 0xDC},     {Qt::Key_Bar, 0xDC},
    {Qt::Key_yen, 0xDC},            {Qt::Key_BracketRight, 0xDD},  {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},     {Qt::Key_QuoteDbl, 0xDE},
};
// Keypad keys other than the digits.
constexpr KeyMapping kKeypadTable[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},     {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Slash, VK_DIVIDE}, {Qt::Key_Comma, VK_SEPARATOR},
};

std::bitset<256>& KeysDown() {
  static std::bitset<256> keys;
  return keys;
}

}  // namespace

// ---- Registry and metrics -------------------------------------------------------

CallbackScope::CallbackScope() { ++g_callbackDepth; }
CallbackScope::~CallbackScope() { --g_callbackDepth; }
bool CallbackScope::Active() { return g_callbackDepth > 0; }

void DeleteWhenSafe(HostWindow* window) {
  if (window == nullptr) return;
  if (!CallbackScope::Active()) {
    delete window;
    return;
  }
  Unregister(window);
  window->hide();
  Pending().push_back(window);
}

void DeletePendingWindows() {
  if (CallbackScope::Active()) return;
  std::vector<QPointer<HostWindow>> pending;
  pending.swap(Pending());
  for (const QPointer<HostWindow>& window : pending) delete window.data();
}

HostWindow* FindHostWindow(HWND hwnd) {
  for (HostWindow* window : Registry())
    if (window->hwnd() == hwnd) return window;
  return nullptr;
}

const std::vector<HostWindow*>& HostWindows() { return Registry(); }

user::FrameMetrics CurrentMetrics() {
  static int menuBarHeight = [] {
    QMenuBar probe;
    probe.setNativeMenuBar(false);
    probe.addMenu(QStringLiteral("&File"));
    return probe.sizeHint().height();
  }();
  const FrameSizes& sizing = Frame(true);
  const FrameSizes& fixed = Frame(false);
  int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  user::FrameMetrics metrics = {};
  metrics.frameX = sizing.x;
  metrics.frameY = sizing.bottom;
  metrics.dlgFrameX = fixed.x;
  metrics.dlgFrameY = fixed.bottom;
  metrics.borderX = kBorder;
  metrics.borderY = kBorder;
  // The title bar lies between the top border (as thick as the sides) and
  // the inside; both frames draw the same one.
  metrics.caption = sizing.measured ? sizing.top - sizing.x : fixed.top - fixed.x;
  metrics.menuBar = menuBarHeight;
  metrics.vscrollWidth = extent;
  metrics.hscrollHeight = extent;
  metrics.doubleClickMs = QApplication::doubleClickInterval();
  return metrics;
}

void ProbeFrames() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  for (bool sizing : {true, false}) {
    // Never shown: it only carries the hints the window manager reads.
    QWidget probe(nullptr, Qt::Window);
    if (!sizing) probe.setFixedSize(kProbeSize, kProbeSize);
    QMargins extents;
    if (RequestFrameExtents(probe, &extents))
      Frame(sizing) = {extents.left(), extents.top(), extents.bottom(), true, true};
  }
}

void MeasureFrame(const HostWindow& window) {
  if (window.kind() != user::NativeKind::kOverlapped || !window.isVisible() ||
      window.isMinimized() || window.isMaximized())
    return;
  QRect outer = window.frameGeometry();
  QRect inner = window.geometry();
  FrameSizes& frame = Frame(Sizing(window.style()));
  // The window manager's own answer holds: Qt's reading while the window
  // is being framed can be anything.
  if (frame.told) return;
  frame.x = inner.left() - outer.left();
  frame.top = inner.top() - outer.top();
  frame.bottom = outer.bottom() - inner.bottom();
  frame.measured = true;
}

// ---- Keys -------------------------------------------------------------------------

int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::KeypadModifier) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_NUMPAD0 + (qtKey - Qt::Key_0);
    for (const KeyMapping& key : kKeypadTable)
      if (key.qtKey == qtKey) return key.vk;
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VK_F1 + (qtKey - Qt::Key_F1);
  for (const KeyMapping& key : kKeyTable)
    if (key.qtKey == qtKey) return key.vk;
  return 0;
}

WORD CharacterOf(const QString& text) {
  if (text.isEmpty()) return 0;
  QString first = text.left(text.at(0).isHighSurrogate() ? 2 : 1);
  if (first.at(0) == QChar(0x7F)) return 0;  // Delete types no character
  std::string cp932;
  if (!host::Cp932FromUtf8(first.toStdString(), cp932) || cp932.empty() || cp932.size() > 2)
    return 0;
  if (cp932.size() == 1) return static_cast<BYTE>(cp932[0]);
  return static_cast<WORD>(static_cast<BYTE>(cp932[0]) << 8 | static_cast<BYTE>(cp932[1]));
}

void SetKeyState(int vk, bool down) {
  if (vk > 0 && vk < 256) KeysDown()[static_cast<size_t>(vk)] = down;
}

bool KeyState(int vk) { return vk > 0 && vk < 256 && KeysDown()[static_cast<size_t>(vk)]; }

// ---- Scroll bars ------------------------------------------------------------------

HostScrollBar::HostScrollBar(HWND hwnd, int bar, QWidget* parent)
    : QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, parent), hwnd_(hwnd), bar_(bar) {
  setFocusPolicy(Qt::NoFocus);
  setContextMenuPolicy(Qt::NoContextMenu);  // Qt's "Scroll here" would move the thumb
  // No steps of Qt's own: arrows and page clicks only report; the thumb is
  // the smallest the style draws, as a range-only bar has no page size.
  setSingleStep(0);
  setPageStep(0);
  setTracking(false);
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { Action(action); });
  connect(this, &QAbstractSlider::sliderMoved, this,
          [this](int pos) { Report(SB_THUMBTRACK, pos); });
  connect(this, &QAbstractSlider::sliderReleased, this,
          [this]() { Report(SB_THUMBPOSITION, sliderPosition()); });
}

void HostScrollBar::SetState(const user::ScrollBarState& state) {
  corePos_ = state.pos;
  QSignalBlocker blocker(this);
  setRange(state.minPos, std::max(state.minPos, state.maxPos));
  setValue(state.pos);
  setSliderPosition(state.pos);
  setVisible(state.shown);
}

void HostScrollBar::Action(int action) {
  WPARAM code;
  switch (action) {
    case SliderSingleStepSub: code = SB_LINEUP; break;
    case SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case SliderPageStepSub: code = SB_PAGEUP; break;
    case SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case SliderToMinimum: code = SB_TOP; break;
    case SliderToMaximum: code = SB_BOTTOM; break;
    default: return;  // thumb moves report through sliderMoved
  }
  setSliderPosition(corePos_);  // undo Qt's step before it becomes the value
  Report(code, corePos_);
}

void HostScrollBar::Report(WPARAM code, int pos) {
  // The core may destroy the window while handling the report.
  HWND hwnd = hwnd_;
  user::OnScroll(hwnd, bar_, code, pos);
}

void HostScrollBar::mousePressEvent(QMouseEvent* event) {
  interacting_ = event->button() == Qt::LeftButton;
  QScrollBar::mousePressEvent(event);
}

void HostScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  bool ended = interacting_ && event->button() == Qt::LeftButton;
  if (ended) interacting_ = false;
  QScrollBar::mouseReleaseEvent(event);
  if (!ended) return;
  // The thumb returns to where the core has it until the core moves it.
  {
    QSignalBlocker blocker(this);
    setValue(corePos_);
    setSliderPosition(corePos_);
  }
  Report(SB_ENDSCROLL, corePos_);
}

void HostScrollBar::wheelEvent(QWheelEvent* event) {
  user::OnWheel(hwnd_, WheelDelta(event));
  event->accept();
}

// ---- Client widget ------------------------------------------------------------------

ClientWidget::ClientWidget(HostWindow* window) : QWidget(window), window_(window) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
}

void ClientWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  user::SurfaceView view = {};
  // The rectangles presented since the last paint, each copied by itself:
  // their bounding box can be most of the window when two cells far apart
  // were drawn.
  const QRegion& area = event->region();
  if (user::WindowSurface(window_->hwnd(), &view) && view.pixels != nullptr) {
    // The surface's own memory, shown without a copy.
    QImage surface(reinterpret_cast<const uchar*>(view.pixels), view.width, view.height,
                   static_cast<qsizetype>(view.stride) * 4, QImage::Format_RGB32);
    for (const QRect& r : area & surface.rect()) painter.drawImage(r.topLeft(), surface, r);
    // Beyond the surface (the client grew and the core has not caught up).
    for (const QRect& r : area - QRegion(surface.rect())) painter.fillRect(r, Qt::white);
  } else {
    for (const QRect& r : area) painter.fillRect(r, Qt::white);
  }
}

void ClientWidget::Mouse(QMouseEvent* event, bool down, bool twice) {
  using user::MouseAction;
  MouseAction action;
  switch (event->button()) {
    case Qt::LeftButton:
      action = twice ? MouseAction::kLeftDouble : down ? MouseAction::kLeftDown : MouseAction::kLeftUp;
      break;
    case Qt::RightButton:
      action = twice ? MouseAction::kRightDouble : down ? MouseAction::kRightDown : MouseAction::kRightUp;
      break;
    case Qt::MiddleButton:
      action = twice ? MouseAction::kMiddleDouble
                     : down ? MouseAction::kMiddleDown : MouseAction::kMiddleUp;
      break;
    default:
      return;
  }
  QPoint p = event->position().toPoint();
  user::OnMouse(window_->hwnd(), action, p.x(), p.y(), MouseKeys(event->buttons(), event->modifiers()));
}

void ClientWidget::mousePressEvent(QMouseEvent* event) { Mouse(event, true, false); }
void ClientWidget::mouseReleaseEvent(QMouseEvent* event) { Mouse(event, false, false); }
void ClientWidget::mouseDoubleClickEvent(QMouseEvent* event) { Mouse(event, true, true); }

void ClientWidget::mouseMoveEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  user::OnMouse(window_->hwnd(), user::MouseAction::kMove, p.x(), p.y(),
                MouseKeys(event->buttons(), event->modifiers()));
}

void ClientWidget::wheelEvent(QWheelEvent* event) {
  user::OnWheel(window_->hwnd(), WheelDelta(event));
  event->accept();
}

// ---- Host window -------------------------------------------------------------------

HostWindow::HostWindow(HWND hwnd, const user::NativeWindowShape& shape, QWidget* parent)
    : QWidget(parent), hwnd_(hwnd), kind_(shape.kind), style_(shape.style) {
  if (kind_ != user::NativeKind::kChild) {
    Qt::WindowFlags flags = Qt::Window;
    if (kind_ == user::NativeKind::kPopup) flags |= Qt::FramelessWindowHint;
    if (shape.exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
  }
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_NoSystemBackground);
  layout_ = new QGridLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  client_ = new ClientWidget(this);
  bars_[SB_HORZ] = new HostScrollBar(hwnd, SB_HORZ, this);
  bars_[SB_VERT] = new HostScrollBar(hwnd, SB_VERT, this);
  corner_ = new QWidget(this);
  corner_->setAutoFillBackground(true);
  layout_->addWidget(client_, 0, 0);
  layout_->addWidget(bars_[SB_VERT], 0, 1);
  layout_->addWidget(bars_[SB_HORZ], 1, 0);
  layout_->addWidget(corner_, 1, 1);
  bars_[SB_HORZ]->hide();
  bars_[SB_VERT]->hide();
  corner_->hide();
  if (shape.style & WS_DISABLED) setEnabled(false);
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, [this] {
    if (ReassertSize(*this) && ++settleTries_ < kSettleTries) settle_.start();
  });
  Registry().push_back(this);
}

HostWindow::~HostWindow() { Unregister(this); }

void HostWindow::SetGeometry(const user::WindowGeometry& geometry) {
  geometry_ = geometry;
  // Qt places a decorated window's inside; everything else by its frame.
  const RECT& r = kind_ == user::NativeKind::kOverlapped ? geometry.content : geometry.frame;
  settingGeometry_ = true;
  UpdateSizeHints();
  setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
  UpdateLayout();
  settingGeometry_ = false;
}

void HostWindow::SetStyle(DWORD style) {
  style_ = style;
  setEnabled(!(style & WS_DISABLED));
  UpdateSizeHints();
}

void HostWindow::UpdateSizeHints() {
  if (kind_ != user::NativeKind::kOverlapped) return;
  if (Sizing(style_)) {
    // Back from a fixed size; otherwise the layout's own limits stay.
    if (minimumSize() == maximumSize()) {
      setMinimumSize(0, 0);
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    return;
  }
  // A window made smaller than its frame (a dialog starts at 1 x 1 before
  // it is placed) has no content yet.
  const RECT& c = geometry_.content;
  setFixedSize(std::max(0, static_cast<int>(c.right - c.left)),
               std::max(0, static_cast<int>(c.bottom - c.top)));
}

void HostWindow::SetScrollBar(int bar, const user::ScrollBarState& state) {
  bars_[bar]->SetState(state);
  UpdateLayout();
}

void HostWindow::UpdateLayout() {
  bool hbar = !bars_[SB_HORZ]->isHidden(), vbar = !bars_[SB_VERT]->isHidden();
  corner_->setVisible(hbar && vbar);
  if (kind_ == user::NativeKind::kOverlapped) return;
  // The border the core counts around the client and its bars.
  user::FrameMetrics metrics = CurrentMetrics();
  const RECT& f = geometry_.frame;
  const RECT& c = geometry_.content;
  const RECT& client = geometry_.client;
  int left = c.left - f.left + client.left;
  int top = c.top - f.top + client.top - (menuBar_ != nullptr ? metrics.menuBar : 0);
  int right = f.right - c.right + (c.right - c.left - client.right) - (vbar ? metrics.vscrollWidth : 0);
  int bottom =
      f.bottom - c.bottom + (c.bottom - c.top - client.bottom) - (hbar ? metrics.hscrollHeight : 0);
  layout_->setContentsMargins(std::max(left, 0), std::max(top, 0), std::max(right, 0),
                              std::max(bottom, 0));
}

void HostWindow::paintEvent(QPaintEvent* event) {
  // Only the border shows between the children.
  QPainter painter(this);
  COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  painter.fillRect(event->rect(), QColor(GetRValue(frame), GetGValue(frame), GetBValue(frame)));
}

QMenuBar* HostWindow::EnsureMenuBar() {
  if (menuBar_ == nullptr) {
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
    menuBar_->setFocusPolicy(Qt::NoFocus);
    // One row, as the core counts it; items that do not fit go behind the
    // bar's extension button instead of wrapping into a second row.
    menuBar_->setFixedHeight(CurrentMetrics().menuBar);
    layout_->setMenuBar(menuBar_);
  }
  return menuBar_;
}

void HostWindow::RemoveMenuBar() {
  if (menuBar_ == nullptr) return;
  layout_->setMenuBar(nullptr);
  delete menuBar_;
  menuBar_ = nullptr;
}

void HostWindow::closeEvent(QCloseEvent* event) {
  // The window stays; the program decides (WM_SYSCOMMAND SC_CLOSE, WM_CLOSE).
  event->ignore();
  user::OnCloseRequested(hwnd_);
}

void HostWindow::Key(QKeyEvent* event, bool down) {
  if (!down && event->isAutoRepeat()) return;  // X11 repeats as release + press
  int vk = VirtualKeyOf(event->key(), event->modifiers());
  bool alt = event->modifiers() & Qt::AltModifier;
  if (down && (event->key() == Qt::Key_Menu || (alt && event->key() == Qt::Key_Space))) {
    // The window's own system menu, below the client's top-left corner.
    CallbackScope scope;
    user::OnSystemMenuRequested(hwnd_, [this] {
      QPoint p = client_->mapToGlobal(QPoint(0, 0));
      return POINT{static_cast<int16_t>(p.x()), static_cast<int16_t>(p.y())};
    }());
    event->accept();
    return;
  }
  if (vk == 0) {
    event->ignore();
    return;
  }
  SetKeyState(vk, down);
  user::OnKey(hwnd_, down, vk, down ? CharacterOf(event->text()) : WORD{0},
              alt || vk == VK_MENU);
  event->accept();
}

void HostWindow::keyPressEvent(QKeyEvent* event) { Key(event, true); }
void HostWindow::keyReleaseEvent(QKeyEvent* event) { Key(event, false); }

void HostWindow::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void HostWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!IsTopLevel() || settingGeometry_) return;
  // The host resized the window: the client is what the layout leaves.
  user::FrameMetrics metrics = CurrentMetrics();
  QMargins border = layout_->contentsMargins();
  int cx = width() - border.left() - border.right() -
           (bars_[SB_VERT]->isHidden() ? 0 : metrics.vscrollWidth);
  int cy = height() - border.top() - border.bottom() -
           (menuBar_ != nullptr ? metrics.menuBar : 0) -
           (bars_[SB_HORZ]->isHidden() ? 0 : metrics.hscrollHeight);
  cx = std::max(cx, 0);
  cy = std::max(cy, 0);
  const RECT& client = geometry_.client;
  if (cx == client.right - client.left && cy == client.bottom - client.top) return;
  geometry_.client.right = static_cast<int16_t>(client.left + cx);
  geometry_.client.bottom = static_cast<int16_t>(client.top + cy);
  {
    CallbackScope scope;
    user::OnResized(hwnd_, cx, cy);
  }
  if (kind_ == user::NativeKind::kOverlapped) {
    settleTries_ = 0;
    settle_.start();
  }
}

void HostWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!IsTopLevel()) return;
  MeasureFrame(*this);
  if (settingGeometry_) return;
  // A decorated window's frame lies around the inside as the core counts
  // it, whatever Qt has learnt of the window manager's frame by now (pos()
  // is the inside's position until Qt has read the frame extents).
  QPoint frame = pos();
  if (kind_ == user::NativeKind::kOverlapped)
    frame = geometry().topLeft() - QPoint(geometry_.content.left - geometry_.frame.left,
                                          geometry_.content.top - geometry_.frame.top);
  int dx = frame.x() - geometry_.frame.left, dy = frame.y() - geometry_.frame.top;
  if (dx == 0 && dy == 0) return;
  for (RECT* r : {&geometry_.frame, &geometry_.content}) {
    r->left = static_cast<int16_t>(r->left + dx);
    r->right = static_cast<int16_t>(r->right + dx);
    r->top = static_cast<int16_t>(r->top + dy);
    r->bottom = static_cast<int16_t>(r->bottom + dy);
  }
  CallbackScope scope;
  user::OnMoved(hwnd_, frame.x(), frame.y());
}

namespace {

constexpr char kDialogProperty[] = "kovaDialog";

// Shows a minimised dialog again (after the state change is handled).
class MinimiseRefusal : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<QWidget*>(watched);
    if (window && event->type() == QEvent::WindowStateChange && window->isMinimized())
      QTimer::singleShot(0, window, [window] {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->activateWindow();
      });
    return false;
  }
};

}  // namespace

void MakeDialogWindow(QWidget* dialog) {
  static MinimiseRefusal refusal;
  dialog->setWindowFlags(DialogWindowFlags() | (dialog->windowFlags() & Qt::WindowStaysOnTopHint));
  if (dialog->property(kDialogProperty).toBool()) return;
  dialog->setProperty(kDialogProperty, true);
  dialog->installEventFilter(&refusal);
}

void HostWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (!IsTopLevel()) return;
  CallbackScope scope;
  if (event->type() == QEvent::ActivationChange) {
    user::OnActivated(hwnd_, isActiveWindow());
  } else if (event->type() == QEvent::WindowStateChange) {
    user::ShowState state = isMinimized()   ? user::ShowState::kMinimized
                            : isMaximized() ? user::ShowState::kMaximized
                                            : user::ShowState::kNormal;
    if (state == showState || isHidden()) return;
    if (state == user::ShowState::kMinimized && property(kDialogProperty).toBool()) return;
    showState = state;
    user::OnShowStateChanged(hwnd_, state);
  }
}

}  // namespace qtdriver
