// Drops from other programs on real widgets: the window under the point or
// its nearest parent with WS_EX_ACCEPTFILES gets WM_DROPFILES with the drop
// block; elsewhere the drag is refused.
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <cstring>
#include <string>

#include "qt_test_support.h"

namespace {

using qttest::Only;
using qttest::Pump;

// Plays the part of another program by sending Qt drag events straight to host widgets, then
// checks the WM_DROPFILES messages the window procedures received. DragAndDrop reports what the
// widgets accepted; Pump must run before Only so that the message has arrived. Each test that gets
// a drop block ends by releasing it with DragFinish.
class DragDropTest : public qttest::QtWindowTest {
 protected:
  void SetUp() override {
    QtWindowTest::SetUp();
    // The web address sits between two local files, so a drop block that kept it, or stopped at
    // it, would show.
    files_.setUrls({QUrl::fromLocalFile("/tmp/a b.mag"), QUrl("https://example.org/x.mag"),
                    QUrl::fromLocalFile("/tmp/c.pi")});
  }

  // Sends a drag enter, a move and a drop at pos of widget; whether the
  // move and the drop were accepted.
  std::pair<bool, bool> DragAndDrop(QWidget* widget, QPoint pos) {
    QDragEnterEvent enter(pos, Qt::CopyAction, &files_, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "files are offered: the moves decide";
    QDragMoveEvent move(pos, Qt::CopyAction, &files_, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &files_, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return {move.isAccepted(), drop.isAccepted()};
  }

  // The events hold only a pointer to this, so it lives in the fixture and outlasts them.
  QMimeData files_;
};

TEST_F(DragDropTest, DropOnAChildReachesTheAcceptingParent) {
  HWND main = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  // Set after the window exists, so the host has to follow a later style change. The child never
  // gets the style.
  SetWindowLong(main, GWL_EXSTYLE, WS_EX_ACCEPTFILES);
  HWND child = CreateWindowEx(0, qttest::kPlainClass, "", WS_CHILD | WS_VISIBLE, 30, 40, 100, 80,
                              main, 0, 0, nullptr);
  windows_.push_back(child);
  Pump();
  EXPECT_TRUE(Host(main)->acceptDrops()) << "drops from other programs reach the window";

  // Sent to the top-level widget over the child, as Qt delivers real drops.
  QPoint overChild = Host(child)->client()->mapTo(Host(main), QPoint(5, 6));
  EXPECT_EQ(DragAndDrop(Host(main), overChild), std::make_pair(true, true));
  Pump();
  std::vector<qttest::Message> drops = Only({WM_DROPFILES});
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].hwnd, main);
  EXPECT_EQ(drops[0].lParam, 0);
  HDROP h = drops[0].wParam;
  const char* bytes = static_cast<const char*>(GlobalLock(h));
  // Four little-endian 16-bit values come first: 8, where the names start, then 35 = 30 + 5 and 46
  // = 40 + 6, the child's position plus the point in it, then 0. Each name ends in a zero, and the
  // literal's own terminator adds the one that closes the list, so sizeof gives 8 + 13 + 10 + 1 =
  // 32.
  const char expected[] = "\x08\0\x23\0\x2E\0\0\0/tmp/a b.mag\0/tmp/c.pi\0";
  ASSERT_EQ(GlobalSize(h), sizeof expected);
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0)
      << "point (35, 46) in the main window's client area, the local files only";
  GlobalUnlock(h);
  char name[16];
  EXPECT_EQ(DragQueryFile(h, kDragQueryCount, nullptr, 0), 2);
  // The length leaves out the terminating zero.
  EXPECT_EQ(DragQueryFile(h, 1, name, sizeof name), 9);
  EXPECT_STREQ(name, "/tmp/c.pi");
  DragFinish(h);
}

TEST_F(DragDropTest, DropOnTheMenuBarIsOutsideTheClientArea) {
  HWND hwnd = Open(qttest::kMenuClass, WS_OVERLAPPEDWINDOW);
  SetWindowLong(hwnd, GWL_EXSTYLE, WS_EX_ACCEPTFILES);
  QWidget* bar = Host(hwnd)->menuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(DragAndDrop(Host(hwnd), bar->mapTo(Host(hwnd), QPoint(7, 3))),
            std::make_pair(true, true));
  Pump();
  std::vector<qttest::Message> drops = Only({WM_DROPFILES});
  ASSERT_EQ(drops.size(), 1u);
  HDROP h = drops[0].wParam;
  POINT pt;
  // False says the point is outside the client area, yet pt is still filled in.
  EXPECT_FALSE(DragQueryPoint(h, &pt));
  EXPECT_EQ(pt.x, 7);
  // Client coordinates start below the menu bar, so a bar 20 high would give 3 - 20 = -17.
  EXPECT_EQ(pt.y, 3 - bar->height());
  DragFinish(h);
}

// The drag enter is accepted even here, as DragAndDrop checks; the refusal comes with the move.
// The drop is sent regardless, so it has to be refused by itself.
TEST_F(DragDropTest, WindowsWithoutTheStyleRefuseTheDrag) {
  HWND plain = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  EXPECT_EQ(DragAndDrop(Host(plain)->client(), QPoint(10, 10)), std::make_pair(false, false));
  Pump();
  EXPECT_TRUE(Only({WM_DROPFILES}).empty());
}

}  // namespace
