/*
 * Answers the library's clock questions from the system, or from a replacement function when one
 * is set, and turns seconds into UTC text. The three replacements are process-wide atomics, so
 * setting one affects every later call of its clock.
 */
#include "Legal/Time.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <vector>

namespace Legal::Time {
namespace {

std::atomic<NowFunction> gNow{nullptr};
std::atomic<MonotonicFunction> gMonotonic{nullptr};
std::atomic<SteadyFunction> gSteady{nullptr};

}  // namespace

std::int64_t Now() {
  // The pointer is loaded once and that copy is both tested and called, so a reset to nullptr in
  // between cannot lead to a null call.
  if (const NowFunction now = gNow.load(std::memory_order_acquire)) return now();
  return static_cast<std::int64_t>(std::time(nullptr));
}

double Monotonic() {
  if (const MonotonicFunction monotonic = gMonotonic.load(std::memory_order_acquire)) return monotonic();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // 12 s and 500000000 ns give 12.5.
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::uint64_t SteadyMs() {
  if (const SteadyFunction steady = gSteady.load(std::memory_order_acquire)) return steady();
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void SetNowFunction(NowFunction now) { gNow.store(now, std::memory_order_release); }
void SetMonotonicFunction(MonotonicFunction monotonic) { gMonotonic.store(monotonic, std::memory_order_release); }
void SetSteadyFunction(SteadyFunction steady) { gSteady.store(steady, std::memory_order_release); }

std::string FormatUtc(std::int64_t seconds, std::string_view format) {
  const std::time_t value = static_cast<std::time_t>(seconds);
  std::tm broken{};
  // gmtime_r: gmtime's result is shared by every thread.
  if (gmtime_r(&value, &broken) == nullptr) return std::string();
  const std::string pattern(format);
  // The format "%Y-%m-%d" has 8 characters, so the buffer holds 62 and the 10-character date fits.
  // When the text does not fit, strftime returns 0 and the result is empty.
  std::vector<char> buffer(pattern.size() * 4 + 30);
  const std::size_t written = std::strftime(buffer.data(), buffer.size(), pattern.c_str(), &broken);
  return std::string(buffer.data(), written);
}

}  // namespace Legal::Time
