// The text rasterizer gdi calls for TextOut, GetTextExtent and
// GetTextMetrics: Qt draws the glyphs into the target bitmap's own memory.
//
// Fonts: the original's face names have no fontconfig alias, so a table
// maps each onto an installed family that draws it and one that gives its
// cell. The MS fonts have no internal leading (the cell is the em square),
// so lfHeight of either sign is the pixel size: "ＭＳ ゴシック" at 12 has the
// cell of IPAGothic at 12 px (ascent 11, descent 2, half width 6, full
// width 12), the 12-pixel layout the programs are drawn for. Its glyphs are
// Noto Sans Mono CJK JP's, antialiased, on the same 6/12 pixel advances:
// IPAGothic's outlines without antialiasing (and its synthesised bold) are
// not legible at 12 px ("0" becomes a dotted box, 謎 a blot), and Noto
// has a real bold face. The Mincho faces stay IPA's, black and white.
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
#include "user/desktop.h"

namespace qtdriver {
namespace {

struct FaceAlias {
  const char* face;        // the original face name, UTF-8
  const char* family;      // the installed family drawn in its place
  const char* cellFamily;  // the installed family whose metrics make the cell
  bool antialiased;        // grey edges; otherwise black and white
};
constexpr FaceAlias kFaceTable[] = {
    {"ＭＳ ゴシック", "Noto Sans Mono CJK JP", "IPAGothic", true},
    {"ＭＳ Ｐ明朝", "IPAPMincho", "IPAPMincho", false},
    {"ＭＳ 明朝", "IPAMincho", "IPAMincho", false},
};
constexpr const FaceAlias& kDefaultFace = kFaceTable[0];
constexpr int kDefaultPixelSize = 12;  // lfHeight 0
constexpr int kBoldWeight = 600;       // lfWeight from here on draws bold
constexpr size_t kFontCacheSize = 16;


// A font as Qt draws it, with the cell every request needs.
struct HostFont {
  LOGFONT logFont;
  QFont font;  // draws and measures advances
  QFont cell;  // gives height, ascent, descent and the average width
  int ascent, descent;
};

const FaceAlias& AliasFor(const LOGFONT& logFont) {
  size_t length = strnlen(logFont.lfFaceName, LF_FACESIZE);
  std::string face;
  if (!host::Utf8FromCp932(std::string(logFont.lfFaceName, length), face)) return kDefaultFace;
  for (const FaceAlias& alias : kFaceTable)
    if (face == alias.face) return alias;
  return kDefaultFace;
}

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
  const FaceAlias& alias = AliasFor(logFont);
  auto make = [&logFont, &alias](const char* family) {
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(logFont.lfHeight == 0 ? kDefaultPixelSize : std::abs(int{logFont.lfHeight}));
    font.setWeight(logFont.lfWeight >= kBoldWeight ? QFont::Bold : QFont::Normal);
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    font.setKerning(false);
    // Grey levels, never colour fringes: the surface is copied and scaled.
    font.setStyleStrategy(QFont::StyleStrategy(
        (alias.antialiased ? QFont::PreferAntialias : QFont::NoAntialias) |
        QFont::NoSubpixelAntialias));
    return font;
  };
  QFont font = make(alias.family), cell = make(alias.cellFamily);
  QFontMetrics metrics(cell);
  if (cache.size() == kFontCacheSize) cache.erase(cache.begin());
  cache.push_back({logFont, font, cell, metrics.ascent(), metrics.descent()});
  return cache.back();
}

// The request's CP932 bytes as Qt text, a file name's stand-in as the real
// name. Bytes that are not CP932 become U+FFFD one character at a time
// instead of losing the whole string.
QString TextOf(const TextRequest& request) {
  if (request.text == nullptr || request.count <= 0) return {};
  std::string bytes(request.text, static_cast<size_t>(request.count));
  std::string utf8;
  if (host::DisplayTextFromCp932(bytes, utf8)) return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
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
  painter.setRenderHint(QPainter::TextAntialiasing,
                        font.font.styleStrategy() & QFont::PreferAntialias);
  // Glyphs stay inside their cells, as the original's do: an edge drawn
  // outside would stay behind when the text's box is painted over.
  QString text = TextOf(request);
  QRect cells(request.x, request.y, QFontMetrics(font.font).horizontalAdvance(text),
              font.ascent + font.descent);
  painter.setClipRect(cells.intersected(QRect(request.clip.left, request.clip.top,
                                              request.clip.right - request.clip.left,
                                              request.clip.bottom - request.clip.top)));
  painter.setFont(font.font);
  painter.setPen(QColor(GetRValue(request.textColor), GetGValue(request.textColor),
                        GetBValue(request.textColor)));
  painter.drawText(QPoint(request.x, request.y + font.ascent), text);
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
  QFontMetrics metrics(font.cell);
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

const char* FamilyFor(const LOGFONT& logFont) { return AliasFor(logFont).family; }

const TextRasterizer* QtTextSection() { return &kRasterizer; }

}  // namespace qtdriver
