// kova_viewer_bench: the viewer's two waits a user feels, on the headless
// window layer (drawing into the windows' surfaces, no screen):
//   Next/prefetched  from the "next" command to the painted picture when the
//                    picture was decoded in advance (the usual step);
//   Next/decoded     the same when it was not (stepping faster than decoding);
//                    both in a folder of 100 and of 10,000 files (the pictures
//                    and empty files of another type), with the companion
//                    document check on, as by default;
//   Start            from making the main window to its first painted picture
//                    (directory scan, decoding, layout, painting).
// The pictures are copies of samples/landscape.mag (640 x 400, 16 colours) in
// scratch folders.
//
//   build/bin/kova_viewer_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "image_loader.h"
#include "resources.h"
#include "viewer_resources.h"
#include "viewer_window.h"

namespace {

constexpr int kPictures = 8;
constexpr int kStartFolderFiles = 100;

std::string Root() {
  return std::filesystem::temp_directory_path() / ("kova-viewer-bench-" + std::to_string(getpid()));
}

// A folder of files entries: kPictures pictures and empty .dat files.
const std::string& Folder(int files) {
  static std::map<int, std::string> folders;
  std::string& dir = folders[files];
  if (!dir.empty()) return dir;
  dir = Root() + "/" + std::to_string(files);
  std::filesystem::create_directories(dir);
  for (int i = 0; i < kPictures; ++i)
    std::filesystem::copy_file(KOVA_SAMPLES_DIR "/landscape.mag",
                               dir + "/p" + std::to_string(i) + ".mag",
                               std::filesystem::copy_options::overwrite_existing);
  for (int i = kPictures; i < files; ++i) {
    std::FILE* f = std::fopen((dir + "/f" + std::to_string(i) + ".dat").c_str(), "wb");
    if (f) std::fclose(f);
  }
  return dir;
}

void Prepare(int files) {
  RegisterResources(ViewerResources());
  std::string ini = Folder(files) + "/kova.ini";
  lstrcpy(TheViewerState().iniPath, ini.c_str());
}

ViewerWindow* OpenViewer(int files) {
  std::string first = Folder(files) + "/p0.mag";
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
  const int files = static_cast<int>(state.range(0));
  Prepare(files);
  ViewerWindow* window = OpenViewer(files);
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
  Prepare(kStartFolderFiles);
  for (auto _ : state) {
    ViewerWindow* window = OpenViewer(kStartFolderFiles);
    state.PauseTiming();
    if (!window->HasImage()) state.SkipWithError("no picture shown");
    CloseViewer(window);
    state.ResumeTiming();
  }
}

BENCHMARK_CAPTURE(Next, prefetched, true)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Next, decoded, false)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Start)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(Root());
  return 0;
}
