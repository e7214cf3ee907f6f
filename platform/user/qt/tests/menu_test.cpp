// Menus on real widgets: a click on the menu bar sends WM_INITMENU once
// before the first popup shows, choosing an item posts WM_COMMAND(id, 0),
// grayed items (from the resource or from WM_INITMENU) cannot be chosen,
// and the window's own system menu opens from the keyboard.
#include <QMenu>
#include <QTimer>

#include "qt_test_support.h"

namespace {

using qttest::Only;
using qttest::Pump;

class MenuTest : public qttest::QtWindowTest {
 protected:
  HWND OpenWithMenu() { return Open(qttest::kMenuClass, WS_OVERLAPPEDWINDOW); }

  static QMenu* OpenPopup(QMenuBar* bar, int position) {
    QAction* top = bar->actions().value(position);
    if (top == nullptr) return nullptr;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QTest::qWait(20);
    return top->menu();
  }

  static QAction* ItemOf(QMenu* menu, UINT id) {
    for (QAction* action : menu->actions())
      if (action->menu() == nullptr && !action->isSeparator() && action->data().toUInt() == id)
        return action;
    return nullptr;
  }

  static void Choose(QMenu* menu, UINT id) {
    QAction* item = ItemOf(menu, id);
    ASSERT_NE(item, nullptr) << "no item " << id;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QTest::qWait(20);
  }
};

TEST_F(MenuTest, BarClickInitsOnceThenChoiceCommands) {
  HWND hwnd = OpenWithMenu();
  QMenuBar* bar = Host(hwnd)->menuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isNativeMenuBar());
  EXPECT_EQ(bar->actions().size(), 2);

  QMenu* file = OpenPopup(bar, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->isVisible());
  std::vector<qttest::Message> init = Only({WM_INITMENU});
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].wParam, GetMenu(hwnd));
  // The popup was filled from the menu data: items, separator, nested popup.
  EXPECT_EQ(file->actions().size(), 4);
  EXPECT_TRUE(file->actions()[2]->isSeparator());
  EXPECT_NE(file->actions()[3]->menu(), nullptr);

  // Moving to the next popup stays in the same menu mode.
  QMenu* edit = bar->actions()[1]->menu();
  QTest::mouseMove(bar, bar->actionGeometry(bar->actions()[1]).center());
  QTest::qWait(50);
  if (edit->isVisible()) {
    EXPECT_EQ(Only({WM_INITMENU}).size(), 1u);
    QTest::mouseMove(bar, bar->actionGeometry(bar->actions()[0]).center());
    QTest::qWait(50);
  }
  ASSERT_TRUE(file->isVisible());
  Choose(file, qttest::kOpenId);
  EXPECT_FALSE(file->isVisible());
  Pump();
  qttest::ExpectSequence(Only({WM_COMMAND}), {{WM_COMMAND, qttest::kOpenId, 0}});

  // A second activation is a new menu mode: WM_INITMENU again.
  qttest::Log().clear();
  QMenu* again = OpenPopup(bar, 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Only({WM_INITMENU}).size(), 1u);
  Choose(again, qttest::kEditId);
  Pump();
  qttest::ExpectSequence(Only({WM_COMMAND}), {{WM_COMMAND, qttest::kEditId, 0}});
}

TEST_F(MenuTest, GrayedItemsCannotBeChosen) {
  HWND hwnd = OpenWithMenu();
  // Grayed in WM_INITMENU, as programs do for commands that do not apply.
  qttest::Behave().onInitMenu = [](HWND, HMENU menu) {
    EnableMenuItem(menu, qttest::kOpenId, MF_BYCOMMAND | MF_GRAYED);
  };
  QMenu* file = OpenPopup(Host(hwnd)->menuBar(), 0);
  ASSERT_NE(file, nullptr);
  for (UINT id : {qttest::kGrayId, qttest::kOpenId}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(ItemOf(file, id)->isEnabled());
    Choose(file, id);
    EXPECT_TRUE(file->isVisible());
  }
  QTest::keyClick(file, Qt::Key_Escape);
  Pump();
  EXPECT_TRUE(Only({WM_COMMAND}).empty());
}

TEST_F(MenuTest, NestedPopupItemCommands) {
  HWND hwnd = OpenWithMenu();
  QMenu* file = OpenPopup(Host(hwnd)->menuBar(), 0);
  ASSERT_NE(file, nullptr);
  QAction* nestedItem = file->actions()[3];
  QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(nestedItem).center());
  QTest::qWait(50);
  QMenu* nested = nestedItem->menu();
  ASSERT_TRUE(nested->isVisible());
  Choose(nested, qttest::kNestedId);
  Pump();
  qttest::ExpectSequence(Only({WM_COMMAND}), {{WM_COMMAND, qttest::kNestedId, 0}});
}

TEST_F(MenuTest, SystemMenuOpensFromTheKeyboardWithAppendedItems) {
  HWND hwnd = OpenWithMenu();
  HMENU system = GetSystemMenu(hwnd, FALSE);
  ASSERT_NE(system, 0);
  AppendMenu(system, MF_SEPARATOR, 0, nullptr);
  AppendMenu(system, MF_STRING, qttest::kSysAboutId, qttest::kAboutText);
  struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (KeyCase k : {KeyCase{"Alt+Space", Qt::Key_Space, Qt::AltModifier},
                    KeyCase{"context key", Qt::Key_Menu, Qt::NoModifier}}) {
    SCOPED_TRACE(k.name);
    qttest::Log().clear();
    bool opened = false;
    // The menu runs its own loop inside the key press: choose from inside.
    QTimer::singleShot(100, [&opened] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      opened = true;
      Choose(menu, qttest::kSysAboutId);
    });
    QTest::keyClick(Host(hwnd)->windowHandle(), k.key, k.modifiers);
    Pump();
    EXPECT_TRUE(opened);
    std::vector<qttest::Message> got = Only({WM_SYSCOMMAND});
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().wParam, qttest::kSysAboutId);
  }
}

}  // namespace
