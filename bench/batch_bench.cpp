// kova_batch_bench: kovaconv's batch conversion, files per second, with one
// job and with one job per processor. The input is 1,000 copies of the
// corpus pictures (or of a folder named on the command line) in a scratch
// folder in /dev/shm; every run converts them all to PNG into another.
//
// OneFolder/N: N copies of a small sample converted, with one job, into one
// empty folder, which then holds N files. Its counter per_file_x_1000 is
// the time per file as a multiple of that of the 1,000-file batch in the
// same program run: 1 when a batch of N files costs N times one file, more
// when each file costs more the fuller the folder already is.
//
//   build/bin/kova_batch_bench [--benchmark_filter=...] [picture folder]
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

// Times whole runs of the kovaconv program, process start included. main fills scratch and inputs
// before the benchmarks run, because BenchBatch reads both as globals. Each iteration then spawns
// one process with all the inputs on its command line, and a non-zero exit code ends that
// benchmark with an error.
extern char** environ;

namespace {

constexpr int kCopies = 1000;
constexpr int kOneFolderSizes[] = {1000, 4000, 16000, 64000};
constexpr char kSmallSample[] = "balloon.mag";

std::string scratch;
std::vector<std::string> inputs;
// kOneFolderSizes' largest count, named within the folder that is the
// current one while they are converted (so that their names fit a command
// line).
std::string smallFolder;
std::vector<std::string> smallInputs;
double secondsPerFileOf1000 = 0;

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

double Seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BenchOneFolder(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string out = scratch + "/one-folder";
  std::vector<std::string> args = {"--jobs", "1", "-o", out, "-t", "mag"};
  args.insert(args.end(), smallInputs.begin(), smallInputs.begin() + n);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    std::filesystem::current_path(smallFolder);
    state.ResumeTiming();
    const double start = Seconds();
    const int status = RunKovaconv(args);
    seconds += Seconds() - start;
    if (status != 0) {
      state.SkipWithError("kovaconv failed");
      break;
    }
  }
  const double perFile = seconds / static_cast<double>(state.iterations()) / n;
  if (n == kOneFolderSizes[0]) secondsPerFileOf1000 = perFile;
  state.counters["us_per_file"] = perFile * 1e6;
  if (secondsPerFileOf1000 > 0) state.counters["per_file_x_1000"] = perFile / secondsPerFileOf1000;
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string folder = argc > 1 ? argv[1] : KOVA_CORPUS_DIR;
  std::vector<std::filesystem::path> pictures;
  std::error_code error;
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
    const std::string to = scratch + "/in/" + std::to_string(i) + "_" + from.filename().string();
    std::filesystem::copy_file(from, to);
    inputs.push_back(to);
  }
  smallFolder = scratch + "/small";
  std::filesystem::create_directories(smallFolder);
  const int most = kOneFolderSizes[std::size(kOneFolderSizes) - 1];
  for (int i = 0; i < most; ++i) {
    const std::string name = std::to_string(i) + ".mag";
    std::filesystem::copy_file(std::string(KOVA_SAMPLES_DIR) + "/" + kSmallSample, smallFolder + "/" + name);
    smallInputs.push_back(name);
  }
  benchmark::RegisterBenchmark("Batch/jobs", BenchBatch)
      ->Arg(1)
      ->Arg(static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  // In this order: the 1,000-file batch gives the others their measure.
  auto* oneFolder = benchmark::RegisterBenchmark("OneFolder", BenchOneFolder);
  for (int n : kOneFolderSizes) oneFolder->Arg(n);
  oneFolder->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::current_path("/");
  std::filesystem::remove_all(scratch);
  return 0;
}
