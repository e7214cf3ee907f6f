// kova_archive_bench: pictures inside an LZH archive of 1,000 members (the
// MAG pictures of the corpus beside the checkout, or the bundled samples
// without it, copied under 1,000 names and packed by jlha at header level 1),
// and in a ZIP of the same (packed by Info-ZIP's zip when it is installed):
//   List/anew     findfirst and findnext over "pics.lzh/*.mag" when the
//                 archive's listing must be read (two archives taken in turn);
//   List/kept     the same on the listing kept from the last search;
//   Open/first, Open/last, Open/zip_first, Open/zip_last
//                 _lopen, reading and closing member 1 and the last member
//                 that holds the same picture (near member 1,000);
//   Next/prefetched, Next/decoded
//                 the viewer's "next" command to the painted picture inside
//                 the archive, as in kova_viewer_bench.
//
//   build/bin/kova_archive_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "image_loader.h"
#include "resources.h"
#include "viewer_resources.h"
#include "viewer_window.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kMembers = 1000;

std::string MemberName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "p%04d.mag", i);
  return name;
}

// Runs program in folder with the given words; false when it fails.
bool Run(const char* program, const std::string& folder, std::vector<std::string> words) {
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

int& PictureCount() {
  static int count = 0;
  return count;
}

// The scratch folder with pics.lzh and its copy other.lzh; empty when the
// archive could not be made.
const std::string& Folder() {
  static std::string folder = [] {
    std::string dir = fs::temp_directory_path() / ("kova-archive-bench-" + std::to_string(getpid()));
    std::string files = dir + "/files";
    fs::create_directories(files);
    std::vector<fs::path> pictures;
    for (const char* source : {KOVA_CORPUS_DIR, KOVA_SAMPLES_DIR}) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(source, ec))
        if (e.path().extension() == ".mag") pictures.push_back(e.path());
      if (!pictures.empty()) break;
    }
    std::vector<std::string> words = {"c1", dir + "/pics.lzh"};
    for (int i = 0; i < kMembers && !pictures.empty(); ++i) {
      fs::copy_file(pictures[i % pictures.size()], files + "/" + MemberName(i));
      words.push_back(MemberName(i));
    }
    PictureCount() = static_cast<int>(pictures.size());
    if (pictures.empty() || !Run("jlha", files, words)) return std::string();
    fs::copy_file(dir + "/pics.lzh", dir + "/other.lzh");
    words[0] = "-q";
    words[1] = dir + "/pics.zip";
    Run("zip", files, words);  // the ZIP rows are skipped without it
    fs::remove_all(files);
    return dir;
  }();
  return folder;
}

bool Ready(benchmark::State& state) {
  if (!Folder().empty()) return true;
  state.SkipWithError("cannot make the archive (is jlha installed?)");
  return false;
}

int Search(const std::string& archive) {
  ffblk found;
  int n = 0;
  for (int r = findfirst((archive + "/*.mag").c_str(), &found, 0); r == 0; r = findnext(&found)) ++n;
  return n;
}

void List(benchmark::State& state, bool anew) {
  if (!Ready(state)) return;
  const std::string archives[] = {Folder() + "/pics.lzh", Folder() + "/other.lzh"};
  int turn = 0;
  for (auto _ : state) {
    if (Search(archives[anew ? turn++ % 2 : 0]) != kMembers) state.SkipWithError("members missing");
  }
}

void Open(benchmark::State& state, const char* archive, bool last) {
  if (!Ready(state)) return;
  int member = last ? (kMembers - 1) / PictureCount() * PictureCount() : 0;
  std::string path = Folder() + "/" + archive + "/" + MemberName(member);
  std::vector<BYTE> bytes(1 << 20);
  for (auto _ : state) {
    HFILE f = _lopen(path.c_str(), OF_READ);
    if (f == HFILE_ERROR) {
      state.SkipWithError("cannot open the member (for the ZIP rows: is zip installed?)");
      break;
    }
    benchmark::DoNotOptimize(_hread(f, bytes.data(), static_cast<LONG>(bytes.size())));
    _lclose(f);
  }
}

// As kova_viewer_bench's Next, on the archive's members.
void Next(benchmark::State& state, bool prefetched) {
  if (!Ready(state)) return;
  RegisterResources(ViewerResources());
  lstrcpy(TheViewerState().iniPath, (Folder() + "/kova.ini").c_str());
  auto* window = new ViewerWindow((Folder() + "/pics.lzh").c_str());
  window->Create(SW_SHOWNORMAL);
  ViewerState& viewer = TheViewerState();
  for (auto _ : state) {
    state.PauseTiming();
    if (window->currentIndex == kMembers - 1) window->ShowEntry(0);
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
  if (!window->HasImage() || window->list.count != kMembers) state.SkipWithError("no pictures shown");
  window->Destroy();
  delete window;
  UnregisterClass(kViewerClassName, 0);
}

BENCHMARK_CAPTURE(List, anew, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(List, kept, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, first, "pics.lzh", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, last, "pics.lzh", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, zip_first, "pics.zip", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, zip_last, "pics.zip", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Next, prefetched, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Next, decoded, false)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!Folder().empty()) fs::remove_all(Folder());
  return 0;
}
