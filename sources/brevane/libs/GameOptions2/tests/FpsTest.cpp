// Frame-rate measurement on the driven clock: the summary of steady and uneven frames, the frames
// that count nothing, too short a measurement, the report file's first lines, the continuous
// "InternalDebug" window and the pause; the debug files' folder and modes.
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GO/GameOptions/FpsTracker.h"
#include "GO/GameOptions/GameOptionsUtils.h"
#include "OptionsFixture.h"

namespace {

// Measures frame rates without real waiting: a test advances nowMs_ and calls FpsTick, which feeds
// the measurements open in FpsTracker under their labels. FpsStart opens a label and FpsStop
// closes it, returning the average and, for a long enough measurement, queueing a report event.
// With debug performance enabled, FpsStop also writes to fpsReport.txt. The profile "High" and the
// file version 3 in this text come back in the events as gpu_p and config_version.
constexpr const char* kShipped =
    R"({"header": {"library_version": 1, "file_version": 3}, "profiles": {"GPU": {"selection": [{"High": []}]}}})";

class Fps : public OptionsFixture {
 protected:
  // The settings file has to be in place before Start, since the options take their debug settings
  // from it while starting.
  std::unique_ptr<GameOptions> StartWith(const std::string& settings) {
    if (!settings.empty()) WriteDebugFile("go.txt", settings);
    return Start(kShipped);
  }
  // Moves the clock by each step and ticks.
  void Frames(GameOptions& options, const std::vector<double>& steps) {
    for (double step : steps) {
      // The clock moves before the tick, so each step is the length of the frame which that tick
      // ends.
      nowMs_ += step;
      options.FpsTick();
    }
  }
  // Empty lines are kept and count towards the sizes the tests expect. A file that does not exist
  // gives no lines.
  std::vector<std::string> ReportLines() const {
    std::ifstream in(DebugFolder() / "fpsReport.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(Fps, SteadyFramesAndTheFramesThatCountNothing) {
  std::unique_ptr<GameOptions> options = StartWith("");
  struct Case {
    const char* name;
    std::vector<double> steps;
    double average, minimum, maximum, deviation;
  };
  const Case cases[] = {
      // The first tick only starts the count.
      {"steady 20 ms", std::vector<double>(31, 20.0), 50, 50, 50, 0},
      {"0 ms, a stall and a long gap are ignored",
       [] {
         // The three odd steps land among 21 steady ones. Counted, the 6000 ms step would pull the
         // minimum down to about 0.17 fps, and the 0 ms step has no finite rate at all.
         std::vector<double> steps(21, 20.0);
         steps.insert(steps.begin() + 5, 0.0);
         steps.insert(steps.begin() + 8, 6000.0);
         steps.insert(steps.begin() + 9, 5001.0);
         return steps;
       }(),
       50, 50, 50, 0},
      {"uneven",
       [] {
         // Twenty frames take 300 ms, so the average is 20 * 1000 / 300 = 66.67 fps, not 75, the
         // mean of the rates 100 and 50. The deviation is the mean of the squared rates, (10000 +
         // 2500) / 2 = 6250, less the squared average 4444.44, so 1805.56 with no square root
         // taken.
         std::vector<double> steps;
         for (int i = 0; i < 10; ++i) {
           steps.push_back(10.0);
           steps.push_back(20.0);
         }
         return steps;
       }(),
       20.0 * 1000.0 / 300.0, 50, 100, 6250.0 - (20.0 * 1000.0 / 300.0) * (20.0 * 1000.0 / 300.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(options->FpsStart("level"));
    Frames(*options, {20.0});
    EXPECT_FALSE(options->FpsStart("level"));  // the first keeps its data
    Frames(*options, c.steps);
    // Events of earlier cases stay queued, so the check is for one more and not for a total.
    const std::size_t queued = options->PendingEvents().size();
    // The returned average is a float, hence the wider tolerance than for the doubles in the event
    // body.
    EXPECT_NEAR(options->FpsStop("level"), c.average, 1e-3);
    ASSERT_EQ(options->PendingEvents().size(), queued + 1);
    const QueuedEvent& event = options->PendingEvents().back();
    EXPECT_EQ(event.id, GameOptions::kFpsReportEvent);
    Json::Value body;
    ASSERT_TRUE(Json::Reader().parse(event.body, body));
    EXPECT_NEAR(body["fps_average"].asDouble(), c.average, 1e-9);
    EXPECT_NEAR(body["fps_min"].asDouble(), c.minimum, 1e-9);
    EXPECT_NEAR(body["fps_max"].asDouble(), c.maximum, 1e-9);
    EXPECT_NEAR(body["fps_deviation"].asDouble(), c.deviation, 1e-6);
    EXPECT_EQ(body["cp_name"].asString(), "level");
    EXPECT_EQ(body["gpu_p"].asString(), "High");
    // The shipped text has no CPU profile, and "0" is reported in place of a name.
    EXPECT_EQ(body["cpu_p"].asString(), "0");
    EXPECT_EQ(body["config_version"].asInt(), 3);
  }
  // A label that was never started gives 0, which sets it apart from the -1 of too short a
  // measurement.
  EXPECT_EQ(options->FpsStop("unknown"), 0.0f);
}

TEST_F(Fps, TooShortAMeasurementGivesMinusOneAndAFileLineOfItsStartValues) {
  std::unique_ptr<GameOptions> options = StartWith(R"({"d": {"enable_debug_performance": true}})");
  // No frame counted, and 14 frames of 20 ms.
  for (int ticks : {0, 15}) {
    ASSERT_TRUE(options->FpsStart("short"));
    Frames(*options, std::vector<double>(static_cast<std::size_t>(ticks), 20.0));
    EXPECT_EQ(options->FpsStop("short"), -1.0f);
  }
  EXPECT_TRUE(options->PendingEvents().empty());
  const std::vector<std::string> lines = ReportLines();
  // The header of 21 lines and the empty line after it are written once, then one line for each of
  // the two measurements.
  ASSERT_EQ(lines.size(), 21u + 1u + 2u);
  EXPECT_EQ(lines[0], "    device ID = " + options->GetDeviceSpecs().GetEntry("DEVICE_ID").text);
  EXPECT_EQ(lines[1], "    client ID = 1:game:1.0");
  EXPECT_EQ(lines[18], "graphics_feature_level = ");
  EXPECT_EQ(lines[20], "   other_gpus = ");
  EXPECT_EQ(lines[21], "");
  const std::string line =  // the start values
      "label: short, active_profile[GPU]: High, active_profile[CPU]: 0, active_profile[MEM]: 0, fps_avg: 0, min: "
      "10000, max: 0, deviation: 0, comment: ";
  EXPECT_EQ(lines[22], line);
  // The 14 frames did update minimum and maximum to 50, but the average stays 0 because it is not
  // worked out for so short a run.
  EXPECT_EQ(lines[23],
            "label: short, active_profile[GPU]: High, active_profile[CPU]: 0, active_profile[MEM]: 0, fps_avg: 0, min: "
            "50, max: 50, deviation: 0, comment: ");

  // "InternalDebug" is summarised in the log only.
  log_.clear();
  ASSERT_TRUE(options->FpsStart(GameOptions::kInternalDebugLabel));
  Frames(*options, std::vector<double>(20, 25.0));
  EXPECT_EQ(options->FpsStop(GameOptions::kInternalDebugLabel), -1.0f);
  EXPECT_TRUE(options->PendingEvents().empty());
  // Still 24 lines: this label adds nothing to the file, just as it queued no event.
  EXPECT_EQ(ReportLines().size(), 24u);
}

// The debug mode's files go into the debug folder the game's client identifier names, readable by
// their owner only: a client identifier from the device specs' overrides names no folder, an older file's
// wider mode is narrowed, and a link planted in a file's place is not written through.
TEST_F(Fps, TheDebugFilesStayInTheDebugFolderAndArePrivate) {
  const std::filesystem::path outside = dir_.Path() / "outside";
  std::filesystem::create_directories(outside);
  std::unique_ptr<GameOptions> options =
      StartWith(R"({"d": {"enable_debug_performance": true, "enable_profile_logging": true},)"
                R"( "override_specs": {"CLIENT_ID": "../outside:1"}})");
  const auto mode = [](const std::filesystem::path& path) {
    // lstat reports on a link itself and not on its target. The 01000 for a missing file lies
    // outside the 0777 mask, so it can never equal a real mode.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 0777) : 01000u;
  };
  const auto measure = [&] {
    ASSERT_TRUE(options->FpsStart("level"));
    Frames(*options, std::vector<double>(31, 20.0));
    options->FpsStop("level");
  };
  std::size_t dumps = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DebugFolder())) {
    if (entry.path().filename().string().rfind("ProfileEffects_", 0) != 0) continue;
    ++dumps;
    EXPECT_EQ(mode(entry.path()), 0600u) << entry.path();
  }
  EXPECT_EQ(dumps, 1u) << "the start's profile dump";

  measure();
  const std::filesystem::path report = DebugFolder() / "fpsReport.txt";
  EXPECT_EQ(mode(report), 0600u);
  EXPECT_TRUE(std::filesystem::is_empty(outside)) << "nothing written where the device specs' override points";

  std::filesystem::permissions(report, std::filesystem::perms(0644));
  measure();
  EXPECT_EQ(mode(report), 0600u) << "an older file's mode is narrowed";
  // The second measurement was appended under the first header, so narrowing the mode kept the
  // older content.
  EXPECT_EQ(ReportLines().size(), 21u + 1u + 2u);

  // The report has to go first, as create_symlink fails on an existing path. The link's target
  // does not exist, so a write that followed the link would create it in the outside folder.
  std::filesystem::remove(report);
  std::filesystem::create_symlink(outside / "linked.txt", report);
  measure();
  EXPECT_FALSE(std::filesystem::exists(outside / "linked.txt")) << "the link was written through";
}

TEST_F(Fps, APauseIsNotCountedAsFrameTime) {
  std::unique_ptr<GameOptions> options = StartWith("");
  ASSERT_TRUE(options->FpsStart("level"));
  Frames(*options, std::vector<double>(11, 20.0));
  FpsTracker::Instance()->paused = true;
  // These 50 ticks move the clock by 500 ms but add no frames while paused is set.
  Frames(*options, std::vector<double>(50, 10.0));  // nothing counts
  nowMs_ += 3000.0;
  // Resuming restarts the frame time from now. Without that, the next tick would end a frame of
  // 500 + 3000 + 20 = 3520 ms.
  options->FpsResume();
  EXPECT_FALSE(FpsTracker::Instance()->paused);
  Frames(*options, std::vector<double>(10, 20.0));
  // Ten frames come from the 11 ticks before the pause, the first of which only starts the count,
  // and ten from after it. Twenty frames in 400 ms give the 50 fps below.
  EXPECT_EQ(FpsTracker::Instance()->measurements.at("level")->frames, 20);
  EXPECT_FLOAT_EQ(options->FpsStop("level"), 50.0f);
}

}  // namespace
