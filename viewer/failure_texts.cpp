/*
 * Maps an image error to a Japanese sentence through one switch and passes that sentence through
 * Tr before the caller sees it.
 */
#include "failure_texts.h"

#include "messages.h"

namespace {

// There is no default case, so a compiler that checks switches over enums can point out an error
// added without a text. What comes back is a string literal, never null and not to be freed.
const char* JapaneseReason(ImageError error) {
  switch (error) {
    case ImageError::kNone: return "原因は不明です";
    case ImageError::kCannotOpen: return "ファイルを開けません";
    case ImageError::kNotMag: return "MAG ファイルではありません";
    case ImageError::kNotPi: return "Pi ファイルではありません";
    case ImageError::kNotBmp: return "BMP ファイルではありません";
    case ImageError::kTruncated: return "データが途中で切れています";
    case ImageError::kBadHeader: return "ヘッダが壊れています";
    case ImageError::kTooLarge: return "画像が大きすぎます";
    case ImageError::kUnsupported: return "扱えない種類の画像です";
    case ImageError::kOutOfMemory: return "メモリが足りません";
    case ImageError::kWriteFailed: return "書き込みに失敗しました";
    case ImageError::kTooManyColors: return "この形式には色数が多すぎます";
    case ImageError::kBadWidth: return "この形式では保存出来ない幅です";
    case ImageError::kUnknownExtension: return "拡張子が .mag, .pi, .mki, .bmp のどれでもありません";
    case ImageError::kNotMki: return "MKI ファイルではありません";
    case ImageError::kBadArgument: return "引数が正しくありません";
    case ImageError::kNoSpace: return "書き込みに失敗しました\nディスクの空きが足りません";
    case ImageError::kReadOnlyFileSystem: return "書き込みに失敗しました\n読み取り専用のファイルシステムです";
    case ImageError::kNoPermission: return "書き込みに失敗しました\n書き込む権限がありません";
    case ImageError::kFileTooLarge: return "書き込みに失敗しました\nファイルが大きすぎます";
  }
  // Reached only by a value that matches no case above; it then reads the same as kNone.
  return "原因は不明です";
}

}  // namespace

// The reason in the user's language.
const char* ImageErrorReason(ImageError error) { return Tr(JapaneseReason(error)); }
