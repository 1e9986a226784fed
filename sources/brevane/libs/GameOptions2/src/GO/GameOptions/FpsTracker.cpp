/*
 * Measures frame rates for labelled stretches of play. FpsStart adds a measurement to the shared
 * tracker, FpsTick feeds the running ones once a frame, and FpsStop summarises through FpsReport,
 * which also queues an event and a device report, and then removes the measurement. Time comes
 * from NowMs, and `lastTick` is common to all measurements. Without a tracker from CreateOnce the
 * GameOptions methods do nothing.
 */
#include "GO/GameOptions/FpsTracker.h"

#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <json/json.h>

#include "GO/GameOptions/GameOptionsDebug.h"
#include "GO/GameOptions/GameOptionsUtils.h"
#include "vtwebtools/Json.h"

namespace {
std::unique_ptr<FpsTracker> g_tracker;
FpsTracker::Clock g_clock;

// The wall clock can be set back or forward during play; FpsTick drops the intervals this spoils.
double SystemNowMs() {
  timeval now{};
  ::gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_usec) / 1000.0;
}

// A double in the general format with the given significant digits.
std::string General(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

}  // namespace

FpsTracker& FpsTracker::CreateOnce() {
  if (!g_tracker) g_tracker = std::make_unique<FpsTracker>();
  return *g_tracker;
}

FpsTracker* FpsTracker::Instance() { return g_tracker.get(); }

void FpsTracker::Reset() { g_tracker.reset(); }

void FpsTracker::SetClock(Clock clock) { g_clock = std::move(clock); }

double FpsTracker::NowMs() { return g_clock ? g_clock() : SystemNowMs(); }

bool GameOptions::FpsStart(const std::string& label) {
  FpsTracker* tracker = FpsTracker::Instance();
  // A label that is already running is refused and its measurement goes on undisturbed.
  if (!tracker || tracker->measurements.count(label) != 0) return false;
  // The tick time is not kept up while nothing runs, so the first measurement sets it. With others
  // running it must stay as it is, or their current frame would be cut short.
  if (tracker->measurements.empty()) tracker->lastTick = FpsTracker::NowMs();
  tracker->measurements[label] = std::make_unique<FpsMeasurement>();
  Log("[Fps] Started \"%s\"", label.c_str());
  return true;
}

// Returns the average rate, 0 when no such measurement runs, and -1 when there is no summary: too
// few frames, or the internal debug label, for which FpsReport returns false by design.
float GameOptions::FpsStop(const std::string& label) {
  FpsTracker* tracker = FpsTracker::Instance();
  if (!tracker) return 0.0f;
  const auto found = tracker->measurements.find(label);
  if (found == tracker->measurements.end()) return 0.0f;
  const float result = FpsReport(label) ? static_cast<float>(found->second->average) : -1.0f;
  Log("[Fps] Stopped \"%s\"", label.c_str());
  if (GameOptionsDebug::IsEnabled("enable_debug_performance") && label != kInternalDebugLabel) {
    // Comes after FpsReport, which fills in the average and deviation written here, and before the
    // erase, which frees the measurement.
    WriteFpsReportFile(*found->second, label);
  }
  tracker->measurements.erase(found);
  return result;
}

bool GameOptions::FpsReport(const std::string& label) {
  FpsTracker* tracker = FpsTracker::Instance();
  if (!tracker) return false;
  const auto found = tracker->measurements.find(label);
  if (found == tracker->measurements.end()) return false;
  FpsMeasurement& m = *found->second;
  const std::int64_t n = m.frames;
  const double total = m.total;
  // Below 15 counted frames there is no summary; the check on the total also protects the
  // division.
  if (total <= 0.0 || n < FpsTracker::kFewestFrames) return false;
  // Frames over elapsed time, not the mean of the per-frame rates: 120 frames in 2400 ms give 50.
  m.average = static_cast<double>(n) * 1000.0 / total;
  const double meanSq = m.sumOfSquares / static_cast<double>(n);
  const double squared = m.average * m.average;
  m.deviation = meanSq - squared < 0.0 ? squared - meanSq : meanSq - squared;
  // The sum is replaced by its mean, so a second report of the same measurement would divide it
  // again; FpsStop removes the measurement right after the report.
  m.sumOfSquares = meanSq;
  // Above 9999 the starting value of 10000 was never replaced, which means no frame took longer
  // than about 0.1 ms.
  if (m.minimum > 9999.0) m.minimum = m.average;
  if (m.maximum <= 0.0) m.maximum = m.average;
  if (label == kInternalDebugLabel) {
    Log("[Fps] \"InternalDebug\": avg = %.1f, deviation = %.2f%%, min = %.1f, max = %.1f, frames = %ld", m.average,
        m.deviation, m.minimum, m.maximum, static_cast<long>(n));
    return false;
  }
  Log("[Fps] \"%s\": avg = %.1f, deviation = %.2f%%, min = %.1f, max = %.1f, frames = %ld", label.c_str(), m.average,
      m.deviation, m.minimum, m.maximum, static_cast<long>(n));
  Json::Value body(Json::objectValue);
  body["cc_p"] = GetSelectedProfile("ColorCorrection");
  body["client_id"] = specs_->GetEntry("CLIENT_ID").text;
  body["config_version"] = configurationVersion_;
  body["cp_name"] = label;
  body["cpu_p"] = GetSelectedProfile("CPU");
  body["device_id"] = specs_->GetEntry("DEVICE_ID").text;
  body["fps_average"] = m.average;
  body["fps_deviation"] = m.deviation;
  body["fps_max"] = m.maximum;
  body["fps_min"] = m.minimum;
  body["gpu_p"] = GetSelectedProfile("GPU");
  body["manufacturer"] = specs_->GetEntry("MANUF").text;
  body["mem_p"] = GetSelectedProfile("MEM");
  body["model"] = specs_->GetEntry("MODEL").text;
  QueueEvent({kFpsReportEvent, vtwebtools::JsonWriter::StyledText(body)});
  // The constructor takes the maximum before the minimum.
  const FpsResult result(FpsResult::kComplete, m.average, m.deviation, m.maximum, m.minimum, label);
  PostDebugReport(2, &result);
  return true;
}

void GameOptions::WriteFpsReportFile(const FpsMeasurement& measurement, const std::string& label) {
  // Into the debug folder the game's client identifier names, not one named by a device spec (the
  // debug settings can override the specs with any text).
  const GameOptionsDebug* debug = GameOptionsDebug::Instance();
  if (!debug || debug->DebugFolder().empty()) return;
  const std::string path = debug->DebugFolder() + GameOptionsDebug::kFpsReportFile;
  std::string text;
  // The device description heads a new file; after that each measurement appends one line.
  if (!File::Exists(path)) text = CollectDeviceSpecs(*specs_) + "\n";
  text += "label: " + label + ", active_profile[GPU]: " + GetSelectedProfile("GPU") +
          ", active_profile[CPU]: " + GetSelectedProfile("CPU") +
          ", active_profile[MEM]: " + GetSelectedProfile("MEM") + ", fps_avg: " + General(measurement.average, 6) +
          ", min: " + General(measurement.minimum, 6) + ", max: " + General(measurement.maximum, 6) +
          ", deviation: " + General(measurement.deviation, 6) + ", comment: " + measurement.comment + "\n";
  File::Append(path, text);
}

void GameOptions::FpsTick() {
  FpsTracker* tracker = FpsTracker::Instance();
  if (!tracker || tracker->paused || tracker->measurements.empty()) return;
  const double now = FpsTracker::NowMs();
  const double dt = now - tracker->lastTick;
  // Updated before the interval is judged, so that a stall or clock change costs one frame and the
  // next interval is measured afresh.
  tracker->lastTick = now;
  // Written as a negation so that an interval that is not a number is dropped too.
  if (!(dt > 0.0) || dt > FpsTracker::kLongestFrameMs) return;
  const double rate = 1000.0 / dt;
  for (auto& [label, measurement] : tracker->measurements) {
    FpsMeasurement& m = *measurement;
    // The interval of the first tick may have begun before the measurement did, so it only raises
    // the count from -1 to 0. The fewest 15 frames thus take 16 accepted ticks.
    const bool first = m.frames == -1;
    ++m.frames;
    if (first) continue;
    m.total += dt;
    m.sumOfSquares += rate * rate;
    if (rate < m.minimum) m.minimum = rate;
    if (rate > m.maximum) m.maximum = rate;
  }
}

void GameOptions::FpsResume() {
  FpsTracker* tracker = FpsTracker::Instance();
  if (!tracker) return;
  // Restarting the interval here keeps the paused time out of the next frame.
  tracker->lastTick = FpsTracker::NowMs();
  tracker->paused = false;
}
