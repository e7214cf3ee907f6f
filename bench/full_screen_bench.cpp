// kova_display_bench: one full-screen paint of a 640 x 400 16-colour picture
// on the headless driver's 1024 x 768 screen, smoothly enlarged to
// 1024 x 640, beside the same paint stretched without interpolation and the
// enlargement alone (its bands built, nothing drawn).
//
//   build/bin/kova_display_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <vector>

#include "full_screen_view.h"
#include "smooth_enlarge.h"
#include "viewer_state.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

// A drawn 16-colour picture: diagonal bands with a few flat areas.
void MakePicture(HDC wingDC, DibImage* image) {
  *image = {};
  for (int i = 0; i < 16; ++i)
    image->colors[i] = {BYTE(i * 16), BYTE(255 - i * 12), BYTE(i * 37), 0};
  CreateDibImage(wingDC, image, kWidth, kHeight, 1);
  image->header.biClrImportant = 16;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      image->bits[y * image->stride + x] =
          BYTE(x > 200 && x < 320 && y > 100 && y < 180 ? 9 : 1 + (x / 5 + y / 3) % 15);
}

// Paints a full-screen window on the picture again and again.
void PaintFullScreen(benchmark::State& state, int replenish) {
  TheViewerState().replenish = static_cast<int16_t>(replenish);
  HDC wingDC = WinGCreateDC();
  DibImage image;
  MakePicture(wingDC, &image);
  KWindow parent(nullptr, "bench");
  parent.Create(SW_SHOW);
  auto* view = new FullScreenView(&parent, 0, wingDC, &image, false);
  view->Create(SW_SHOW);
  HWND hwnd = view->hwnd;
  if (view->drawMode != (replenish ? kDrawSmooth : kDrawFit)) state.SkipWithError("unexpected mode");
  for (auto _ : state) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
  }
  state.SetItemsProcessed(state.iterations());
  SendMessage(hwnd, WM_LBUTTONDOWN, 0, 0);  // closes the window, which releases the view
  parent.Destroy();
  ReleaseDibImage(&image);
  DeleteDC(wingDC);
}

void BM_SmoothEnlargedPaint(benchmark::State& state) { PaintFullScreen(state, 1); }
void BM_StretchedPaint(benchmark::State& state) { PaintFullScreen(state, 0); }

void BM_SmoothBandsOnly(benchmark::State& state) {
  HDC wingDC = WinGCreateDC();
  DibImage image;
  MakePicture(wingDC, &image);
  std::vector<BYTE> block(kSmoothBlockBytes);
  const SmoothPicture picture = {image.bits, image.stride, 0, 0, kWidth, kHeight,
                                 image.colors, 1024, 640};
  for (auto _ : state) {
    BeginSmoothEnlarge(block.data(), picture);
    int rows = 0;
    for (int band; (band = NextSmoothBand(block.data())) != 0;) rows += band;
    benchmark::DoNotOptimize(rows);
  }
  state.SetBytesProcessed(state.iterations() * 1024 * 640 * 3);
  ReleaseDibImage(&image);
  DeleteDC(wingDC);
}

BENCHMARK(BM_SmoothEnlargedPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchedPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothBandsOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
