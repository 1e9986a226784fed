/*
 * Routes time and sleep through replaceable functions, each called with its own context. A
 * function and its context are separate atomics, not swapped as one, so a call during installation
 * could mix old and new.
 */
#include "pell_clock.h"

#include <time.h>

#include <atomic>

namespace pell {
namespace {

double SteadySeconds(void*) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void SystemSleep(int milliseconds, void*) {
  if (milliseconds <= 0) return;
  timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps only the
  // rest.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

// Installed only while no engine thread runs; atomics keep the readers clean under ThreadSanitizer.
std::atomic<PellClockFn> g_clock{SteadySeconds};
std::atomic<void*> g_clock_context{nullptr};
std::atomic<PellSleepFn> g_sleep{SystemSleep};
std::atomic<void*> g_sleep_context{nullptr};

}  // namespace

double PellGetTime() { return g_clock.load()(g_clock_context.load()); }

void PellSleepMs(int milliseconds) { g_sleep.load()(milliseconds, g_sleep_context.load()); }

void PellSetClock(PellClockFn clock, void* context) {
  g_clock_context.store(clock ? context : nullptr);
  g_clock.store(clock ? clock : SteadySeconds);
}

void PellSetSleep(PellSleepFn sleep, void* context) {
  g_sleep_context.store(sleep ? context : nullptr);
  g_sleep.store(sleep ? sleep : SystemSleep);
}

}  // namespace pell
