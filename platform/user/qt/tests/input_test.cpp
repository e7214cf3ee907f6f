// Host input and host state on real widgets: mouse messages in client
// coordinates, double clicks by class style, capture, keys with virtual key
// codes and CP932 characters, the close box, host resizes, metrics that
// match what the host draws, cursors, timers and waking a blocked wait.
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <atomic>
#include <chrono>
#include <thread>

#include "qt_test_support.h"
#include "user/driver.h"

namespace {

using qttest::Only;
using qttest::Pump;

using InputTest = qttest::QtWindowTest;

// Delivers one mouse event straight to the widget and returns after it was handled. This allows a
// bare double-click event and points outside the widget. The held buttons are the state after the
// event: a left press passes LeftButton, its release NoButton.
void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

TEST_F(InputTest, MouseMessagesCarryClientCoordinates) {
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW | WS_VSCROLL);
  QWidget* client = Host(hwnd)->client();
  QTest::mouseMove(client, QPoint(10, 20));
  QTest::mouseClick(client, Qt::LeftButton, {}, QPoint(30, 40));
  QTest::mouseClick(client, Qt::RightButton, Qt::ShiftModifier, QPoint(31, 41));
  Pump();
  std::vector<qttest::Message> moves = Only({WM_MOUSEMOVE});
  ASSERT_FALSE(moves.empty());
  // The first move is the one compared, so further moves caused by the clicks do no harm.
  EXPECT_EQ(moves.front().lParam, MAKELPARAM(10, 20));
  // wParam tells what is still down after the event. The left release therefore carries 0, while
  // the right release keeps MK_SHIFT because Shift is held through the whole click.
  qttest::ExpectSequence(Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}),
                         {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40)},
                          {WM_LBUTTONUP, 0, MAKELPARAM(30, 40)},
                          {WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(31, 41)},
                          {WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(31, 41)}});
}

TEST_F(InputTest, DoubleClicksFollowTheClassStyle) {
  struct Case {
    const char* className;
    UINT second;
  };
  // Qt sends the same double-click event in both cases. The class with CS_DBLCLKS gets
  // WM_LBUTTONDBLCLK for it, the other one a second WM_LBUTTONDOWN.
  for (Case c : {Case{qttest::kPlainClass, WM_LBUTTONDBLCLK}, Case{qttest::kSingleClass, WM_LBUTTONDOWN}}) {
    SCOPED_TRACE(c.className);
    HWND hwnd = Open(c.className, WS_OVERLAPPEDWINDOW);
    QWidget* client = Host(hwnd)->client();
    // The sequence a real double click delivers: down, up, double, up.
    QPoint at(12, 14);
    Send(client, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(client, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    Send(client, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    Send(client, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    Pump();
    LPARAM lp = MAKELPARAM(12, 14);
    qttest::ExpectSequence(Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}, hwnd),
                           {{WM_LBUTTONDOWN, MK_LBUTTON, lp},
                            {WM_LBUTTONUP, 0, lp},
                            {c.second, MK_LBUTTON, lp},
                            {WM_LBUTTONUP, 0, lp}});
    DestroyWindow(hwnd);
    Pump();
  }
}

TEST_F(InputTest, CaptureGrabsTheMouseAndReportsOutsidePoints) {
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  QWidget* client = Host(hwnd)->client();
  SetCapture(hwnd);
  EXPECT_EQ(QWidget::mouseGrabber(), client);
  // A point left of and above the client area, as a captured mouse can report it.
  Send(client, QEvent::MouseMove, QPoint(-5, -7), Qt::NoButton, Qt::NoButton);
  Pump();
  std::vector<qttest::Message> moves = Only({WM_MOUSEMOVE});
  ASSERT_FALSE(moves.empty());
  // Each coordinate is a signed 16-bit half of lParam. -5 is stored as 0xFFFB, and GET_X_LPARAM
  // extends the sign, where LOWORD would give 65531.
  EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), -5);
  EXPECT_EQ(GET_Y_LPARAM(moves.back().lParam), -7);
  ReleaseCapture();
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(InputTest, KeysCarryVirtualKeysAndCharacters) {
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  // The keys go to the native window rather than to a widget, so Qt itself picks the receiver as
  // it does for real input.
  QWindow* window = Host(hwnd)->windowHandle();
  QTest::keyClick(window, Qt::Key_A);
  QTest::keyClick(window, Qt::Key_F5);
  QTest::keyClick(window, Qt::Key_Return);
  Pump();
  // The entries leave out lParam, which then matches any value. F5 has no character and so no
  // WM_CHAR. The letter arrives as virtual key 'A' but as character 'a', since Shift is not held.
  qttest::ExpectSequence(Only({WM_KEYDOWN, WM_KEYUP, WM_CHAR}),
                         {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'},
                          {WM_KEYDOWN, VK_F5}, {WM_KEYUP, VK_F5},
                          {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, '\r'}, {WM_KEYUP, VK_RETURN}});
  // A Japanese character typed becomes its CP932 bytes.
  EXPECT_EQ(qtdriver::CharacterOf(QString::fromUtf8("\xE3\x81\x82")), 0x82A0);  // あ
  // Half-width katakana take one byte in CP932. The hiragana above takes two, with the lead byte
  // 0x82 in the high half of the result.
  EXPECT_EQ(qtdriver::CharacterOf(QString::fromUtf8("\xEF\xBD\xB1")), 0xB1);    // ｱ
}

TEST_F(InputTest, CloseBoxPostsCloseAndLeavesTheDecisionToTheProgram) {
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  // RecordingProc answers WM_CLOSE with 0 while closeDestroys is false, so the window must outlive
  // this close and stay visible.
  Host(hwnd)->close();
  Pump();
  EXPECT_EQ(Only({WM_CLOSE}).size(), 1u);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(Host(hwnd)->isVisible());
  // DefWindowProc's WM_CLOSE destroys the window and its widget.
  qttest::Behave().closeDestroys = true;
  Host(hwnd)->close();
  Pump();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(Host(hwnd), nullptr);
}

TEST_F(InputTest, MetricsMatchWhatTheHostDraws) {
  HWND hwnd = Open(qttest::kMenuClass, WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL);
  // Both bars need a range before they are measured, because Windows hides a standard scroll bar
  // whose minimum equals its maximum.
  SetScrollRange(hwnd, SB_VERT, 0, 10, TRUE);
  SetScrollRange(hwnd, SB_HORZ, 0, 10, TRUE);
  Pump();
  qttest::HostWindow* host = Host(hwnd);
  ASSERT_NE(host->menuBar(), nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CYMENU), host->menuBar()->height());
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), host->scrollBar(SB_VERT)->width());
  EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), host->scrollBar(SB_HORZ)->height());
  QSize screen = QGuiApplication::primaryScreen()->size();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.width());
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.height());

  // The window rectangle is the host's frame; the client is the client widget.
  RECT window, client;
  GetWindowRect(hwnd, &window);
  GetClientRect(hwnd, &client);
  QRect frame = host->frameGeometry();
  // QRect takes a position and a size, while RECT holds right and bottom edges that lie just
  // outside, so the differences are the width and height.
  EXPECT_EQ(QRect(window.left, window.top, window.right - window.left, window.bottom - window.top),
            frame);
  // A client rectangle starts at 0, 0, which makes right and bottom its size.
  EXPECT_EQ(QSize(client.right, client.bottom), host->client()->size());
  POINT origin = {0, 0};
  ClientToScreen(hwnd, &origin);
  EXPECT_EQ(QPoint(origin.x, origin.y), host->client()->mapToGlobal(QPoint(0, 0)));
  // Frame, caption and menu bar above the client; the frame and a bar below.
  int above = host->client()->mapToGlobal(QPoint(0, 0)).y() - frame.top();
  // geometry() leaves out the host's frame and frameGeometry() includes it, so the difference of
  // their tops is the height of the frame and caption.
  EXPECT_EQ(above, (host->geometry().top() - frame.top()) + host->menuBar()->height());
  // The window height outside the client must be fully accounted for. QRect::bottom() is one less
  // than top plus height, but both rectangles have that offset, so it cancels in the subtraction.
  EXPECT_EQ((window.bottom - window.top) - client.bottom,
            above + host->scrollBar(SB_HORZ)->height() + (frame.bottom() - host->geometry().bottom()));
}

TEST_F(InputTest, HostResizeAndMoveReachTheCore) {
  HWND hwnd = Open(qttest::kMenuClass, WS_OVERLAPPEDWINDOW);
  qttest::HostWindow* host = Host(hwnd);
  // QWidget::resize sets the size without the frame. The client therefore gets the full 400
  // across, and 300 less the menu bar down.
  host->resize(400, 300);
  Pump();
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(QSize(client.right, client.bottom), host->client()->size());
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 300 - host->menuBar()->height());
  std::vector<qttest::Message> sizes = Only({WM_SIZE});
  ASSERT_FALSE(sizes.empty());
  // One resize may produce several WM_SIZE messages, so the last one has to carry the final size.
  EXPECT_EQ(sizes.back().lParam, MAKELPARAM(client.right, client.bottom));
  user::SurfaceView view = {};
  // The surface that is drawn on must have followed the resize, not just the rectangle reported to
  // the program.
  ASSERT_TRUE(user::WindowSurface(hwnd, &view));
  EXPECT_EQ(view.width, client.right);
  EXPECT_EQ(view.height, client.bottom);

  // A host move: the window rectangle follows the frame, WM_MOVE tells the
  // client's new origin.
  qttest::Log().clear();
  // QWidget::move places the frame's corner, not the client's. The two checks below differ for
  // that reason: GetWindowRect follows the frame, WM_MOVE the client.
  host->move(100, 80);
  Pump();
  RECT window;
  GetWindowRect(hwnd, &window);
  EXPECT_EQ(QPoint(window.left, window.top), host->frameGeometry().topLeft());
  std::vector<qttest::Message> moves = Only({WM_MOVE});
  ASSERT_EQ(moves.size(), 1u);
  QPoint origin = host->client()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(moves[0].lParam, MAKELPARAM(origin.x(), origin.y()));
}

TEST_F(InputTest, WindowDestroyedInsideAHostResizeGoesOnceQtIsDone) {
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  // QPointer turns null when the widget is deleted, so the deletion can be observed without
  // touching a dangling pointer.
  QPointer<QWidget> widget = Host(hwnd);
  qttest::Behave().destroyOnSize = true;
  widget->resize(200, 150);  // WM_SIZE is sent from inside Qt's resize event
  // The handle is gone as soon as resize returns. The widget cannot be deleted that early, because
  // Qt is still inside its resize event and would return into a freed object.
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(Host(hwnd), nullptr);
  Pump();
  // The delayed deletion needs a turn of the event loop, which Pump provides.
  EXPECT_TRUE(widget.isNull());
}

TEST_F(InputTest, CursorsShowAtOnce) {
  Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  HCURSOR wait = LoadCursor(0, IDC_WAIT);
  HCURSOR own = LoadCursor(GetProgramInstance(), qttest::kCursorName);
  ASSERT_NE(own, 0);
  SetCursor(wait);
  // The cursor is expected as the application's override cursor, which applies without waiting for
  // a mouse move.
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  SetCursor(own);
  // Fetched again after SetCursor, since the earlier pointer may belong to a cursor that was
  // replaced.
  const QCursor* shown = QGuiApplication::overrideCursor();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->shape(), Qt::BitmapCursor);
  EXPECT_EQ(shown->hotSpot(), QPoint(qttest::kCursorHotX, qttest::kCursorHotY));
  EXPECT_EQ(shown->pixmap().size(), QSize(16, 16));
  SetCursor(arrow);
  // The arrow is shown by having no override at all, so going back to it must remove the one set
  // before.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Destroyed after the arrow was set, so the cursor on show is never the one being deleted.
  DestroyCursor(own);
}

TEST_F(InputTest, GetMessageWaitsForTimersAndWakesFromOtherThreads) {
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  // Without a callback the timer reports through WM_TIMER, with the id 7 in wParam.
  ASSERT_NE(SetTimer(hwnd, 7, 30, nullptr), 0);
  MSG msg = {};
  // Open has already emptied the queue, so this call has to block until the timer fires and then
  // return its message first.
  ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 7);
  KillTimer(hwnd, 7);

  // A blocked wait ends when another thread wakes it.
  std::atomic<bool> woke{false};
  std::thread waker([&woke] {
    // The delay gives the main thread time to enter the wait, so that a blocked wait is what gets
    // woken.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The flag must be set before the wake-up. In the other order the main thread could wake,
    // still read false and block again with nobody left to wake it.
    woke = true;
    user::Driver().WakeUp();
  });
  while (!woke) user::Driver().Wait(-1);
  // The thread holds a reference to woke, and destroying a std::thread that was not joined ends
  // the program.
  waker.join();
}

}  // namespace
