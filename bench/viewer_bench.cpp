// kova_viewer_bench: the viewer's two waits a user feels, on the headless
// window layer (drawing into the windows' surfaces, no screen):
//   Next/prefetched  from the "next" command to the painted picture when the
//                    picture was decoded in advance (the usual step);
//   Next/decoded     the same when it was not (stepping faster than decoding);
//   Start            from making the main window to its first painted picture
//                    (directory scan, decoding, layout, painting).
// The pictures are copies of samples/landscape.mag (640 x 400, 16 colours) in
// a scratch folder.
//
//   build/bin/kova_viewer_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "image_loader.h"
#include "resources.h"
#include "viewer_resources.h"
#include "viewer_window.h"

namespace {

constexpr int kPictures = 8;

const std::string& Folder() {
  static std::string folder = [] {
    std::string dir = std::filesystem::temp_directory_path() / ("kova-viewer-bench-" +
                                                                std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (int i = 0; i < kPictures; ++i)
      std::filesystem::copy_file(KOVA_SAMPLES_DIR "/landscape.mag",
                                 dir + "/p" + std::to_string(i) + ".mag",
                                 std::filesystem::copy_options::overwrite_existing);
    return dir;
  }();
  return folder;
}

void Prepare() {
  RegisterResources(ViewerResources());
  std::string ini = Folder() + "/kova.ini";
  lstrcpy(TheViewerState().iniPath, ini.c_str());
}

ViewerWindow* OpenViewer() {
  std::string first = Folder() + "/p0.mag";
  auto* window = new ViewerWindow(first.c_str());
  window->Create(SW_SHOWNORMAL);
  return window;
}

void CloseViewer(ViewerWindow* window) {
  window->Destroy();
  delete window;
  UnregisterClass(kViewerClassName, 0);
}

// prefetched: the next picture is in its slot before the command; the
// command itself decodes no neighbour (as while a hand-over is shown).
void Next(benchmark::State& state, bool prefetched) {
  Prepare();
  ViewerWindow* window = OpenViewer();
  ViewerState& viewer = TheViewerState();
  for (auto _ : state) {
    state.PauseTiming();
    if (window->currentIndex == kPictures - 1) window->ShowEntry(0);
    int next = window->currentIndex + 1;
    if (prefetched && window->SlotIndex(2) != next) LoadImageFile(2, next, window->images);
    if (!prefetched && window->SlotIndex(2) == next) LoadImageFile(2, -1, window->images);
    viewer.handoffActive = 1;
    state.ResumeTiming();
    SendMessage(window->hwnd, WM_COMMAND, kCmdNext, 0);
    state.PauseTiming();
    viewer.handoffActive = 0;
    state.ResumeTiming();
  }
  if (!window->HasImage()) state.SkipWithError("no picture shown");
  CloseViewer(window);
}

void Start(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    ViewerWindow* window = OpenViewer();
    state.PauseTiming();
    if (!window->HasImage()) state.SkipWithError("no picture shown");
    CloseViewer(window);
    state.ResumeTiming();
  }
}

BENCHMARK_CAPTURE(Next, prefetched, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Next, decoded, false)->Unit(benchmark::kMillisecond);
BENCHMARK(Start)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(Folder());
  return 0;
}
