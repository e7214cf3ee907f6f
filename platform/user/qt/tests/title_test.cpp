// Window titles as the desktop shows them: a path with a stand-in name
// (a file CP932 cannot name) shows the file's real name.
#include <string>

#include "host.h"
#include "qt_test_support.h"
#include "test_support.h"

namespace {

using TitleTest = qttest::QtWindowTest;

TEST_F(TitleTest, AStandInInTheTitleShowsTheRealName) {
  std::string dir = test::ScratchDir("title_stand_in");
  struct Case {
    std::string hostName;
  } cases[] = {{"café.mag"}, {"한국.mag"}, {"😀.mag"}, {"plain.mag"}};
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  for (const Case& c : cases) {
    std::string hostPath = dir + "/" + c.hostName;
    test::WriteBytes(hostPath, {1});
    std::string cp932;
    ASSERT_TRUE(host::Cp932PathFromHost(hostPath, cp932));
    SetWindowText(hwnd, ("Kova - " + cp932).c_str());
    qttest::Pump();
    EXPECT_EQ(Host(hwnd)->windowTitle(), QString::fromStdString("Kova - " + hostPath));
    char back[MAX_PATH_BYTES];
    GetWindowText(hwnd, back, sizeof back);
    EXPECT_EQ(std::string(back), "Kova - " + cp932) << "the program keeps its CP932 text";
  }
}

}  // namespace
