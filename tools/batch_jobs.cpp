// Workers share one counter in shared memory: each takes the next item with
// an atomic add. Each result goes back to the caller as one record on one
// pipe, written in one write of at most PIPE_BUF bytes, so records of
// different workers never mix:
//
//   int32 index | int32 ok (0 or 1) | uint32 message length | message bytes
#include "batch_jobs.h"

#include <limits.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

struct RecordHeader {
  int32_t index;
  int32_t ok;
  uint32_t length;
};
constexpr size_t kMaxMessage = PIPE_BUF - sizeof(RecordHeader);

void RunHere(int count, const JobWork& work, const JobReport& report) {
  for (int i = 0; i < count; ++i) {
    std::string message;
    bool ok = work(i, &message);
    report(i, ok, message);
  }
}

bool WriteRecord(int fd, int index, bool ok, const std::string& message) {
  char record[PIPE_BUF];
  RecordHeader header{index, ok ? 1 : 0, static_cast<uint32_t>(std::min(message.size(), kMaxMessage))};
  std::memcpy(record, &header, sizeof header);
  std::memcpy(record + sizeof header, message.data(), header.length);
  const size_t size = sizeof header + header.length;
  ssize_t written;
  do {
    written = write(fd, record, size);
  } while (written < 0 && errno == EINTR);
  return written == static_cast<ssize_t>(size);
}

// Reads exactly size bytes; false at the end of the pipe.
bool ReadFully(int fd, void* to, size_t size) {
  char* at = static_cast<char*>(to);
  while (size > 0) {
    ssize_t got = read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

[[noreturn]] void Worker(std::atomic<int>* next, int count, int fd, const JobWork& work) {
  for (int i; (i = next->fetch_add(1)) < count;) {
    std::string message;
    bool ok = work(i, &message);
    if (!WriteRecord(fd, i, ok, message)) break;
  }
  _exit(0);  // no exit handlers: they belong to the caller
}

}  // namespace

int ProcessorCount() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(std::min(n, long{INT_MAX})) : 1;
}

void RunJobs(int count, int jobs, const JobWork& work, const JobReport& report) {
  jobs = std::min(jobs, count);
  if (jobs <= 1) return RunHere(count, work, report);
  void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  int fds[2];
  if (shared == MAP_FAILED) return RunHere(count, work, report);
  if (pipe(fds) != 0) {
    munmap(shared, sizeof(std::atomic<int>));
    return RunHere(count, work, report);
  }
  auto* next = new (shared) std::atomic<int>(0);
  std::fflush(nullptr);  // nothing buffered is written twice
  std::vector<pid_t> workers;
  for (int w = 0; w < jobs; ++w) {
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      Worker(next, count, fds[1], work);
    }
    if (pid < 0) break;
    workers.push_back(pid);
  }
  close(fds[1]);
  std::vector<bool> reported(count, false);
  RecordHeader header;
  char message[kMaxMessage];
  while (ReadFully(fds[0], &header, sizeof header) && header.length <= kMaxMessage &&
         ReadFully(fds[0], message, header.length)) {
    if (header.index < 0 || header.index >= count || reported[header.index]) continue;
    reported[header.index] = true;
    report(header.index, header.ok != 0, std::string(message, header.length));
  }
  close(fds[0]);
  for (pid_t pid : workers)
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  const int taken = std::min(next->load(), count);
  munmap(shared, sizeof(std::atomic<int>));
  // Items no worker took (none could be started) are done here; items taken
  // by a worker that died are failures.
  for (int i = 0; i < count; ++i) {
    if (reported[i]) continue;
    if (i >= taken || workers.empty()) {
      std::string text;
      bool ok = work(i, &text);
      report(i, ok, text);
    } else {
      report(i, false, std::string());
    }
  }
}
