/*
 * Runs queued jobs in order on one background thread, and lets the caller take a job itself with
 * RunOne. FQueued mirrors the queue length under the mutex, so idle code can poll it without
 * locking. The worker thread spins for kSpin before it blocks.
 */
#include "pdf/PdfPageWorker.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

// A document of this many pages or more gets a worker under the automatic choice: for
// fewer, starting a thread costs more than it saves.
constexpr int kAutomaticWorkerPages = 4;

}  // namespace

TPdfPageWorker::TPdfPageWorker() : FThread([this] { Loop(); }) {}

TPdfPageWorker::~TPdfPageWorker() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FStopping = true;
    // Jobs still pending when the worker is destroyed are dropped, not run.
    FJobs.clear();
    FQueued = 0;
  }
  FWake.notify_all();
  FThread.join();
}

void TPdfPageWorker::Push(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FJobs.push_back(std::move(job));
    FQueued = FJobs.size();
  }
  FWake.notify_one();
}

bool TPdfPageWorker::RunOne() {
  // The relaxed read may be stale, so the queue is checked again under the lock.
  if (FQueued.load(std::memory_order_relaxed) == 0) return false;  // no lock taken while spinning
  std::function<void()> job;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FJobs.empty()) return false;
    job = std::move(FJobs.front());
    FJobs.pop_front();
    FQueued = FJobs.size();
  }
  job();
  return true;
}

void TPdfPageWorker::Loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(FMutex);
      if (!FStopping && FJobs.empty()) {
        lock.unlock();
        const auto spinUntil = std::chrono::steady_clock::now() + kSpin;
        while (FQueued.load(std::memory_order_relaxed) == 0 && std::chrono::steady_clock::now() < spinUntil) Pause();
        lock.lock();
      }
      // The predicate also covers jobs pushed while the lock was released for spinning, as well as
      // spurious wake-ups.
      FWake.wait(lock, [this] { return FStopping || !FJobs.empty(); });
      // Stopping takes priority over any jobs still queued.
      if (FStopping) return;
      job = std::move(FJobs.front());
      FJobs.pop_front();
      FQueued = FJobs.size();
    }
    job();  // its result or exception goes to its future
  }
}

int TPdfPageWorker::ThreadsFromEnvironment() {
  const char* value = std::getenv("QKPDF_THREADS");
  if (!value) return 0;
  int n = 0;
  const char* end = value + std::strlen(value);
  const auto [ptr, ec] = std::from_chars(value, end, n);
  // Text such as "3x", "0" or "-1" counts as unset and gives 0.
  if (ec != std::errc() || ptr != end || n < 1) return 0;
  // Any value of 2 or more yields 2 and 1 yields 1, so "8" means 2.
  return n >= 2 ? 2 : 1;
}

bool TPdfPageWorker::AutomaticWorkerFor(int pages) {
  return pages >= kAutomaticWorkerPages && std::thread::hardware_concurrency() >= 2;
}

void TPdfPageWorker::Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}
