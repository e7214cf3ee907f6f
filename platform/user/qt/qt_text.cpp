// The text rasterizer gdi calls for TextOut, GetTextExtent and
// GetTextMetrics: Qt draws the glyphs into the target bitmap's own memory.
//
// Fonts: the original's face names have no fontconfig alias, so a table
// maps them onto the installed IPA fonts. The MS fonts have no internal
// leading (the cell is the em square), so lfHeight of either sign is the
// pixel size: "ＭＳ ゴシック" at 12 becomes IPAGothic at 12 px with ascent 11,
// descent 2, half-width 6 and full-width 12 pixels, the 12-pixel layout the
// programs are drawn for. Glyphs are drawn without antialiasing, as crisp
// as the original's.
//
// This file hands text to Qt, so it is compiled without the CP932
// execution character set: the face names below are UTF-8.
#include "qt_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <string>
#include <vector>

#include "gdi/gdi_objects.h"
#include "host.h"

namespace qtdriver {
namespace {

struct FaceAlias {
  const char* face;    // the original face name, UTF-8
  const char* family;  // the installed family drawn in its place
};
constexpr FaceAlias kFaceTable[] = {
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"ＭＳ 明朝", "IPAMincho"},
};
constexpr const char* kDefaultFamily = "IPAGothic";
constexpr int kDefaultPixelSize = 12;  // lfHeight 0
constexpr int kBoldWeight = 600;       // lfWeight from here on draws bold
constexpr size_t kFontCacheSize = 16;


// A font as Qt draws it, with the metrics every request needs.
struct HostFont {
  LOGFONT logFont;
  QFont font;
  int ascent, descent;
};

// Recently used fonts, the newest last. Kept to process exit and never
// destroyed: Qt's font engines must not be released after the application.
std::vector<HostFont>& FontCache() {
  static auto* cache = new std::vector<HostFont>;
  return *cache;
}

// The members that choose the font; bytes after the face name's end do not.
bool SameFont(const LOGFONT& a, const LOGFONT& b) {
  return a.lfHeight == b.lfHeight && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
         a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut &&
         strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

const HostFont& FontFor(const LOGFONT& logFont) {
  std::vector<HostFont>& cache = FontCache();
  for (size_t i = 0; i < cache.size(); ++i) {
    if (!SameFont(cache[i].logFont, logFont)) continue;
    if (i + 1 != cache.size()) {
      HostFont hit = cache[i];
      cache.erase(cache.begin() + static_cast<long>(i));
      cache.push_back(hit);
    }
    return cache.back();
  }
  QFont font(QString::fromLatin1(FamilyFor(logFont)));
  int size = logFont.lfHeight == 0 ? kDefaultPixelSize : std::abs(int{logFont.lfHeight});
  font.setPixelSize(size);
  font.setWeight(logFont.lfWeight >= kBoldWeight ? QFont::Bold : QFont::Normal);
  font.setItalic(logFont.lfItalic != 0);
  font.setUnderline(logFont.lfUnderline != 0);
  font.setStrikeOut(logFont.lfStrikeOut != 0);
  font.setKerning(false);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  QFontMetrics metrics(font);
  if (cache.size() == kFontCacheSize) cache.erase(cache.begin());
  cache.push_back({logFont, font, metrics.ascent(), metrics.descent()});
  return cache.back();
}

// The request's CP932 bytes as Qt text. Bytes that are not CP932 become
// U+FFFD one character at a time instead of losing the whole string.
QString TextOf(const TextRequest& request) {
  if (request.text == nullptr || request.count <= 0) return {};
  std::string bytes(request.text, static_cast<size_t>(request.count));
  std::string utf8;
  if (host::Utf8FromCp932(bytes, utf8)) return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  QString text;
  for (size_t i = 0; i < bytes.size();) {
    size_t length = IsDBCSLeadByte(static_cast<BYTE>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
    std::string one;
    if (host::Utf8FromCp932(bytes.substr(i, length), one))
      text += QString::fromUtf8(one.data(), static_cast<qsizetype>(one.size()));
    else
      text += QChar(QChar::ReplacementCharacter);
    i += length;
  }
  return text;
}

bool Draw(const TextRequest& request) {
  if (request.pixels == nullptr || request.font == nullptr || request.width <= 0 ||
      request.height <= 0 || request.stride < request.width * 4)
    return false;
  const HostFont& font = FontFor(*request.font);
  QImage target(reinterpret_cast<uchar*>(request.pixels), request.width, request.height,
                request.stride, QImage::Format_RGB32);
  QPainter painter(&target);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setClipRect(QRect(request.clip.left, request.clip.top,
                            request.clip.right - request.clip.left,
                            request.clip.bottom - request.clip.top));
  painter.setFont(font.font);
  painter.setPen(QColor(GetRValue(request.textColor), GetGValue(request.textColor),
                        GetBValue(request.textColor)));
  painter.drawText(QPoint(request.x, request.y + font.ascent), TextOf(request));
  return true;
}

bool Measure(const TextRequest& request, SIZE* size) {
  if (request.font == nullptr || size == nullptr) return false;
  const HostFont& font = FontFor(*request.font);
  QFontMetrics metrics(font.font);
  size->cx = static_cast<int16_t>(metrics.horizontalAdvance(TextOf(request)));
  size->cy = static_cast<int16_t>(font.ascent + font.descent);
  return true;
}

bool Metrics(const LOGFONT& logFont, TEXTMETRIC* out) {
  if (out == nullptr) return false;
  const HostFont& font = FontFor(logFont);
  QFontMetrics metrics(font.font);
  TEXTMETRIC tm = {};
  tm.tmHeight = static_cast<int16_t>(font.ascent + font.descent);
  tm.tmAscent = static_cast<int16_t>(font.ascent);
  tm.tmDescent = static_cast<int16_t>(font.descent);
  tm.tmInternalLeading = static_cast<int16_t>(std::max(0, tm.tmHeight - font.font.pixelSize()));
  tm.tmExternalLeading = static_cast<int16_t>(metrics.leading());
  tm.tmAveCharWidth = static_cast<int16_t>(metrics.averageCharWidth());
  tm.tmMaxCharWidth = static_cast<int16_t>(metrics.maxWidth());
  tm.tmWeight = font.font.bold() ? FW_BOLD : FW_NORMAL;
  tm.tmItalic = logFont.lfItalic;
  tm.tmUnderlined = logFont.lfUnderline;
  tm.tmStruckOut = logFont.lfStrikeOut;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = '?';
  tm.tmBreakChar = ' ';
  tm.tmPitchAndFamily = logFont.lfPitchAndFamily;
  tm.tmCharSet = SHIFTJIS_CHARSET;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  *out = tm;
  return true;
}

constexpr TextRasterizer kRasterizer = {Draw, Measure, Metrics};

}  // namespace

const char* FamilyFor(const LOGFONT& logFont) {
  size_t length = strnlen(logFont.lfFaceName, LF_FACESIZE);
  std::string face;
  if (!host::Utf8FromCp932(std::string(logFont.lfFaceName, length), face)) return kDefaultFamily;
  for (const FaceAlias& alias : kFaceTable)
    if (face == alias.face) return alias.family;
  return kDefaultFamily;
}

void InstallTextRasterizer() { SetTextRasterizer(&kRasterizer); }

}  // namespace qtdriver
