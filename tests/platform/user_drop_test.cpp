// Dropped files: a host drop becomes WM_DROPFILES with the drop block at
// the right window, DragQueryFile reads any block of that layout safely, and
// a headless drag out drops on the window under the pointer.
#include <cstring>
#include <string>
#include <vector>

#include "user/driver.h"
#include "user_test_support.h"

namespace {

using usertest::UserTest;

// Builds drop blocks by hand, compares them byte for byte with the ones the user core queues for a
// host drop or a headless drag out, and feeds good and damaged ones to the query calls. Block
// turns bytes into a global memory handle, Bytes turns a handle back into bytes, and DropBlock
// writes the layout, so the same layout serves as input and as expected output. DropTest drains
// the queue after a drop to see which window got a message. The handle in wParam belongs to the
// receiver, so the tests end it with DragFinish.
HGLOBAL Block(const std::vector<char>& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
  std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

// Copies GlobalSize bytes, not just the names, so a comparison also catches a block that is too
// long. The copy is made before the unlock because the pointer only counts while the block is
// locked.
std::vector<char> Bytes(HGLOBAL h) {
  const char* p = static_cast<const char*>(GlobalLock(h));
  std::vector<char> out(p, p + GlobalSize(h));
  GlobalUnlock(h);
  return out;
}

// Eight header bytes, low byte first: the offset of the list (8), x, y and the outside flag. A y
// of -6 becomes 0xFA 0xFF. The list must bring its own NULs, so callers pass a string with an
// explicit length.
std::vector<char> DropBlock(int16_t x, int16_t y, WORD outside, const std::string& list) {
  std::string b = {8, 0, static_cast<char>(x & 0xFF), static_cast<char>(x >> 8),
                   static_cast<char>(y & 0xFF), static_cast<char>(y >> 8),
                   static_cast<char>(outside), 0};
  b += list;
  return std::vector<char>(b.begin(), b.end());
}

class DropTest : public UserTest {
 protected:
  // The WM_DROPFILES messages queued, in order; the others are dispatched.
  std::vector<MSG> Drops() {
    std::vector<MSG> drops;
    MSG msg;
    // Other messages have to be dispatched: a window with a pending update keeps producing
    // WM_PAINT until something validates it, and this loop would not end.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_DROPFILES)
        drops.push_back(msg);
      else
        DispatchMessage(&msg);
    }
    return drops;
  }
};

TEST_F(DropTest, HostDropBecomesTheBlockOfTheAcceptingWindow) {
  HWND main = CreateWindowEx(WS_EX_ACCEPTFILES, usertest::kClass, "main", WS_OVERLAPPEDWINDOW, 10,
                             20, 300, 200, 0, 0, 0, nullptr);
  HWND view = Child(main, 5, 5, 100, 100);
  HWND inner = Child(view, 10, 10, 50, 50);

  // On the grandchild: it and its parent lack the style, the main window takes it.
  ASSERT_TRUE(user::OnFilesDropped(inner, {2, 3}, {"/pics/a.mag"}));
  std::vector<MSG> drops = Drops();
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].hwnd, main);
  EXPECT_EQ(drops[0].lParam, 0);
  HDROP h = drops[0].wParam;
  // The point is given in the accepting window's client area: 5 + 10 + 2 = 17 and 5 + 10 + 3 = 18.
  // The length 13 is 11 characters, the name's NUL and the NUL that ends the list.
  EXPECT_EQ(Bytes(h), DropBlock(17, 18, 0, std::string("/pics/a.mag\0\0", 13)));
  DragFinish(h);
  // A size of 0 shows that DragFinish released the block.
  EXPECT_EQ(GlobalSize(h), 0u);

  // Above the client area (the menu bar's place): outside, negative y.
  ASSERT_TRUE(user::OnFilesDropped(main, {4, -6}, {"/b", "/c"}));
  drops = Drops();
  ASSERT_EQ(drops.size(), 1u);
  h = drops[0].wParam;
  EXPECT_EQ(Bytes(h), DropBlock(4, -6, 1, std::string("/b\0/c\0\0", 7)));
  POINT pt;
  // The result only tells inside from outside; the point is filled in either way.
  EXPECT_FALSE(DragQueryPoint(h, &pt));
  EXPECT_EQ(pt.x, 4);
  EXPECT_EQ(pt.y, -6);
  DragFinish(h);
}

TEST_F(DropTest, NamesAreCp932AndUnrepresentableOnesAreLeftOut) {
  HWND hwnd = CreateWindowEx(WS_EX_ACCEPTFILES, usertest::kClass, "", WS_OVERLAPPEDWINDOW, 0, 0,
                             200, 100, 0, 0, 0, nullptr);
  // "/画像/a" in UTF-8, and a Hangul name CP932 cannot hold.
  ASSERT_TRUE(user::OnFilesDropped(hwnd, {1, 1},
                                   {"/\xE7\x94\xBB\xE5\x83\x8F/a", "/\xED\x95\x9C", "/z"}));
  std::vector<MSG> drops = Drops();
  ASSERT_EQ(drops.size(), 1u);
  HDROP h = drops[0].wParam;
  // The name that cannot be converted leaves no gap: "/z" moves up to index 1.
  EXPECT_EQ(DragQueryFile(h, kDragQueryCount, nullptr, 0), 2);
  char name[32];
  // Lengths count CP932 bytes without the NUL: one slash, two characters of two bytes and "/a"
  // make 7.
  EXPECT_EQ(DragQueryFile(h, 0, name, sizeof name), 7);
  EXPECT_STREQ(name, "/\x89\xE6\x91\x9C/a");
  EXPECT_EQ(DragQueryFile(h, 1, name, sizeof name), 2);
  EXPECT_STREQ(name, "/z");
  DragFinish(h);

  // When the conversion drops the last name the whole drop is refused and no empty block is
  // queued.
  EXPECT_FALSE(user::OnFilesDropped(hwnd, {1, 1}, {"/\xED\x95\x9C"})) << "no name left";
  EXPECT_TRUE(Drops().empty());
}

TEST_F(DropTest, WindowsWithoutTheStyleTakeNothing) {
  HWND top = Overlapped();
  HWND child = Child(top, 0, 0, 50, 50);
  SetWindowLong(child, GWL_EXSTYLE, WS_EX_ACCEPTFILES);
  HWND owned = CreateWindowEx(0, usertest::kClass, "", WS_POPUP, 0, 0, 50, 50, top, 0, 0, nullptr);
  HWND below = Child(child, 0, 0, 10, 10);
  EXPECT_EQ(user::DropTargetOf(top), 0);
  // The search climbs from the window to its parents and stops at the first one with the style.
  EXPECT_EQ(user::DropTargetOf(below), child);
  EXPECT_EQ(user::DropTargetOf(owned), 0) << "an owner is not a parent";
  EXPECT_FALSE(user::OnFilesDropped(top, {1, 1}, {"/a"}));
  EXPECT_FALSE(user::OnFilesDropped(0x7777, {1, 1}, {"/a"}));
  EXPECT_TRUE(Drops().empty());
}

TEST_F(DropTest, DragQueryFileOnBlocksProgramsBuild) {
  // c:\pics\a.mag dropped at (10, 20): 23 bytes.
  HDROP h = Block(DropBlock(10, 20, 0, std::string("c:\\pics\\a.mag\0\0", 15)));
  // 8 header bytes and a list of 15: 13 characters and two NULs.
  ASSERT_EQ(GlobalSize(h), 23u);
  char buf[32];
  struct Case {
    UINT index;
    bool withBuffer;
    UINT size;
    UINT result;
    const char* text;
  };
  // Without a buffer the result is the full length; with one it is the number of bytes copied.
  // Size 5 leaves room for 4 and the NUL, size 1 for the NUL alone. An index past the last name
  // gives 0 either way.
  const Case cases[] = {
      {kDragQueryCount, false, 0, 1, nullptr},
      {0, false, 0, 13, nullptr},
      {0, true, sizeof buf, 13, "c:\\pics\\a.mag"},
      {0, true, 5, 4, "c:\\p"},
      {0, true, 1, 0, ""},
      {1, true, sizeof buf, 0, nullptr},
      {1, false, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index * 100 + c.size);
    // The fill leaves no NUL behind, so the string comparison passes only if the call wrote its
    // own terminator.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(DragQueryFile(h, c.index, c.withBuffer ? buf : nullptr, c.size), c.result);
    if (c.text) {
      EXPECT_STREQ(buf, c.text);
    }
  }
  POINT pt;
  EXPECT_TRUE(DragQueryPoint(h, &pt));
  EXPECT_EQ(pt.x, 10);
  EXPECT_EQ(pt.y, 20);
  std::memset(buf, 'x', sizeof buf);
  // A buffer of size 0 is not the same as no buffer: the result is 0 here, not the length 13.
  EXPECT_EQ(DragQueryFile(h, 0, buf, 0), 0) << "size 0 writes nothing";
  EXPECT_EQ(buf[0], 'x');
  DragFinish(h);
}

TEST_F(DropTest, DamagedBlocksAreReadWithinTheirBounds) {
  struct Case {
    const char* what;
    std::vector<char> bytes;
    UINT count;
  };
  std::vector<char> farOffset = DropBlock(0, 0, 0, std::string("a\0\0", 3));
  // The block has 8 + 3 = 11 bytes, so offset 100 lies beyond it.
  farOffset[0] = 100;
  std::vector<char> intoHeader = DropBlock(0, 0, 0, std::string("a\0\0", 3));
  // Offset 2 lies inside the 8-byte header, where the coordinates would be read as names.
  intoHeader[0] = 2;
  const Case cases[] = {
      {"shorter than the header", {8, 0, 0}, 0},
      {"header only", DropBlock(0, 0, 0, ""), 0},
      {"offset past the end", farOffset, 0},
      {"offset inside the header", intoHeader, 0},
      {"last name without its NUL", DropBlock(0, 0, 0, std::string("ab\0cd", 5)), 2},
      {"no list terminator", DropBlock(0, 0, 0, std::string("ab\0", 3)), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HDROP h = Block(c.bytes);
    EXPECT_EQ(DragQueryFile(h, kDragQueryCount, nullptr, 0), c.count);
    char buf[8] = {};
    // Only the block with the unterminated last name has two names. Its "cd" are the final bytes,
    // so both the length and the copy must stop at the block's end.
    if (c.count == 2) {
      EXPECT_EQ(DragQueryFile(h, 1, nullptr, 0), 2);
      EXPECT_EQ(DragQueryFile(h, 1, buf, sizeof buf), 2);
      EXPECT_STREQ(buf, "cd");
    }
    // The count is also the first index that is out of range.
    EXPECT_EQ(DragQueryFile(h, c.count, buf, sizeof buf), 0);
    DragFinish(h);
  }
  EXPECT_EQ(DragQueryFile(0x7777, kDragQueryCount, nullptr, 0), 0);
  POINT pt;
  EXPECT_FALSE(DragQueryPoint(0x7777, &pt));
}

TEST_F(DropTest, HeadlessDragOutDropsOnTheWindowUnderThePointer) {
  HWND target = CreateWindowEx(WS_EX_ACCEPTFILES, usertest::kClass, "", WS_POPUP | WS_VISIBLE,
                               100, 100, 200, 100, 0, 0, 0, nullptr);
  HWND source = CreateWindowEx(0, usertest::kClass, "", WS_POPUP | WS_VISIBLE, 400, 100, 100, 100,
                               0, 0, 0, nullptr);
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  // The headless drag takes the pointer's position as the place of the drop, so it is set before
  // the call.
  Null().SetCursorPos({130, 150});
  ASSERT_TRUE(DragFileOut(source, "/tmp/a.mag", arrow, arrow));
  std::vector<MSG> drops = Drops();
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].hwnd, target);
  // The target is a popup without a frame at (100, 100), so (130, 150) on the screen is (30, 50)
  // in its client area.
  EXPECT_EQ(Bytes(drops[0].wParam), DropBlock(30, 50, 0, std::string("/tmp/a.mag\0\0", 12)));
  DragFinish(drops[0].wParam);

  Null().SetCursorPos({450, 150});
  EXPECT_FALSE(DragFileOut(source, "/tmp/a.mag", arrow, arrow)) << "the source takes no files";
  Null().SetCursorPos({900, 700});
  EXPECT_FALSE(DragFileOut(source, "/tmp/a.mag", arrow, arrow)) << "no window there";
  EXPECT_TRUE(Drops().empty());
}

}  // namespace
