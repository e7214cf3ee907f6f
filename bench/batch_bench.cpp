// kova_batch_bench: kovaconv's batch conversion, files per second, with one
// job and with one job per processor. The input is 1,000 copies of the
// corpus pictures (or of a folder named on the command line) in a scratch
// folder in /dev/shm; every run converts them all to PNG into another.
//
//   build/bin/kova_batch_bench [--benchmark_filter=...] [picture folder]
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

// Times whole runs of the kovaconv program, process start included. main fills scratch and inputs
// before the benchmarks run, because BenchBatch reads both as globals. Each iteration then spawns
// one process with all the inputs on its command line, and a non-zero exit code ends that
// benchmark with an error.
extern char** environ;

namespace {

constexpr int kCopies = 1000;

std::string scratch;
std::vector<std::string> inputs;

// Waits for the child and gives its exit code, or -1 when it cannot be spawned or a signal ends
// it.
int RunKovaconv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = KOVACONV_PATH;
  argv.push_back(program.data());
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BenchBatch(benchmark::State& state) {
  const std::string out = scratch + "/out";
  std::vector<std::string> args = {"--jobs", std::to_string(state.range(0)), "-o", out};
  args.insert(args.end(), inputs.begin(), inputs.end());
  for (auto _ : state) {
    state.PauseTiming();
    // Done with the timer paused, so each iteration starts from an empty folder at no cost to the
    // figure.
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    state.ResumeTiming();
    if (RunKovaconv(args) != 0) {
      state.SkipWithError("kovaconv failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string folder = argc > 1 ? argv[1] : KOVA_CORPUS_DIR;
  std::vector<std::filesystem::path> pictures;
  std::error_code error;
  // With the error code, a folder that cannot be opened leaves pictures empty instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string ext = entry.path().extension().string();
    if (ext == ".mag" || ext == ".pi" || ext == ".bmp") pictures.push_back(entry.path());
  }
  if (pictures.empty()) {
    std::fprintf(stderr, "kova_batch_bench: no pictures in %s\n", folder.c_str());
    return 1;
  }
  scratch = "/dev/shm/kova-batch-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(scratch + "/in");
  for (int i = 0; i < kCopies; ++i) {
    const std::filesystem::path& from = pictures[i % pictures.size()];
    // The number keeps repeats apart: with 300 pictures, copy 300 is picture 0 again, under the
    // prefix 300_.
    const std::string to = scratch + "/in/" + std::to_string(i) + "_" + from.filename().string();
    std::filesystem::copy_file(from, to);
    inputs.push_back(to);
  }
  // Rates use real time because the converting happens in a child process, outside this process's
  // CPU time.
  benchmark::RegisterBenchmark("Batch/jobs", BenchBatch)
      ->Arg(1)
      ->Arg(static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(scratch);
  return 0;
}
