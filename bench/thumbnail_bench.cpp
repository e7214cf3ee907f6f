// kova_filer_bench: thumbnails per second through the decoder plug-in
// interface, as the filer makes them: DecodeThumbnail asks the plug-in for
// the size, lets it decode, PUT scales the delivered bands into the
// thumbnail, and the thumbnail becomes a screen bitmap.
//
// The pictures are a folder of 300 made in a scratch folder. By default the
// plug-in is the tests' fake decoder (built beside this program), whose
// 640 x 400 pictures are a formula delivered in bands of 16 rows, bottom
// band first, or in one call. With a real plug-in and a folder of its
// pictures, every picture of the folder with the extension is copied until
// there are 300:
//
//   kova_filer_bench [--benchmark_filter=...] [PLUGIN FOLDER EXT]
//   e.g. kova_filer_bench build/bin/deckova.so samples .mag
//
// Runs headless on the platform's null driver.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filer_window.h"
#include "thumbnail_decoder.h"

namespace {

constexpr int kPictures = 300;

std::string g_scratch;
std::string g_plugin = KOVA_BENCH_FAKE_DECODER;
std::string g_folder;  // a real plug-in's pictures
std::string g_ext;

namespace fs = std::filesystem;

// The pictures folder for one delivery of the fake decoder, or of the real
// plug-in's pictures; "" when there are none.
std::string MakeFolder(const std::string& delivery) {
  std::string folder = g_scratch + "/" + (g_folder.empty() ? delivery : "real");
  std::error_code ec;
  fs::create_directory(folder, ec);
  if (g_folder.empty()) {
    for (int i = 0; i < kPictures; ++i) {
      std::ofstream out(folder + "/p" + std::to_string(i) + ".mag");
      out << "FAKE 640 400 " << delivery << "\n";
    }
    return folder;
  }
  std::vector<fs::path> sources;
  for (const fs::directory_entry& e : fs::directory_iterator(g_folder, ec))
    if (e.is_regular_file() && e.path().extension() == g_ext) sources.push_back(e.path());
  if (sources.empty()) return "";
  for (int i = 0; i < kPictures; ++i) {
    fs::path to = folder + "/p" + std::to_string(i) + g_ext;
    if (!fs::copy_file(sources[i % sources.size()], to, fs::copy_options::overwrite_existing, ec))
      return "";
  }
  return folder;
}

void Thumbnails(benchmark::State& state, const std::string& delivery) {
  std::string folder = MakeFolder(delivery);
  if (folder.empty()) {
    state.SkipWithError("no pictures");
    return;
  }
  FilerState& settings = TheFilerState();
  lstrcpy(settings.iniPath, (g_scratch + "/kova.ini").c_str());
  WriteSettingText(kSettingFilerDecoderPath, g_plugin.c_str(), settings.iniPath);
  std::string first = folder + "/p0" + (g_folder.empty() ? std::string(".mag") : g_ext);
  FilerWindow window(first.c_str());
  window.Create(SW_SHOW);
  int made = 0, failed = 0;
  for (auto _ : state) {
    for (int p = 0; p < window.List().count; ++p) {
      ThumbnailEntry* entry = EntryAt(window.List(), p);
      if (entry->thumbnail) DeleteObject(entry->thumbnail);
      entry->thumbnail = 0;
      if (window.DecodeThumbnailAt(p))
        ++made;
      else
        ++failed;
    }
  }
  if (failed) state.SkipWithError("a thumbnail could not be made");
  state.SetItemsProcessed(made);
  state.counters["files"] = window.List().count;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc == 4) {
    g_plugin = argv[1];
    g_folder = argv[2];
    g_ext = argv[3];
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: kova_filer_bench [benchmark options] [PLUGIN FOLDER EXT]\n");
    return 2;
  }
  char scratch[] = "/tmp/kova_filer_bench.XXXXXX";
  if (!mkdtemp(scratch)) return 1;
  g_scratch = scratch;
  if (g_folder.empty()) {
    benchmark::RegisterBenchmark("Thumbnails/fake/bands", Thumbnails, std::string("bands"));
    benchmark::RegisterBenchmark("Thumbnails/fake/whole", Thumbnails, std::string("whole"));
  } else {
    benchmark::RegisterBenchmark("Thumbnails/plugin", Thumbnails, std::string());
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(g_scratch, ec);
  return 0;
}
