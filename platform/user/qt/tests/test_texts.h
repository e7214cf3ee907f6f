// The tests' CP932 texts and resources. They live in test_texts.cpp, the
// one file of this test program compiled into CP932: the others include Qt
// headers, whose literals CP932 cannot hold, and keep UTF-8 literals.
#pragma once

#include "resources.h"

namespace qttest {

constexpr UINT kOpenId = 101;
constexpr UINT kGrayId = 102;
constexpr UINT kNestedId = 103;
constexpr UINT kEditId = 201;
constexpr UINT kSysAboutId = 301;

// A program cursor of 16 x 16 pixels.
constexpr const char* kCursorName = "TESTCURSOR";
constexpr int kCursorHotX = 3;
constexpr int kCursorHotY = 4;

// "MENU_TEST": a popup with an item, a grayed item, a separator and a
// nested popup, and a second popup; the cursor kCursorName.
extern const ResourceTable kResources;

extern const char* const kNoImageText;  // "画像がロードされていません"
extern const char* const kMinchoText;   // "明朝体"
extern const char* const kAboutText;    // "&A/について..."
extern const char* const kGothicFace;   // "ＭＳ ゴシック"
extern const char* const kMinchoFace;   // "ＭＳ 明朝"
extern const char* const kPMinchoFace;  // "ＭＳ Ｐ明朝"

}  // namespace qttest
