// The remote game options' tracking events (device specs, slider update, FPS report) match the
// game's built-in events descriptor: every member is a parameter of the event's entry, of the kind
// the entry gives, and no parameter of the entry is missing.
#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <memory>
#include <string>

#include "GO/GameOptions/ColorCorrection.h"
#include "GO/GameOptions/FpsTracker.h"
#include "GO/GameOptions/GameOptions.h"
#include "GO/GameOptions/GameOptionsDebug.h"
#include "Profile/DefaultEventsDescriptor.h"
#include "testkit/GameStage.h"

namespace {

// Builds each event body through GameOptions and hands it to Mismatches, which compares it with
// the descriptor entry in both directions and returns one text per difference, so a failed
// comparison with the empty vector prints the offending names. The FPS report needs a started and
// stopped tracking run on a fake clock before its body can be read from the pending events.
// TearDown resets the static state that such a run touches, so later tests don't inherit it.
class GameOptionsEventsTest : public testkit::GameStage {
 protected:
  void TearDown() override {
    // The test's clock captures a local of the test body, which is gone by now, so it is replaced
    // before anything else here can ask for the time.
    FpsTracker::SetClock({});
    FpsTracker::Reset();
    GameOptionsDebug::Reset();
    ColorCorrection::Reset();
    testkit::GameStage::TearDown();
  }
};

// The mismatches of the body against the descriptor's entry for the id.
std::vector<std::string> Mismatches(std::int32_t id, const std::string& bodyText) {
  Json::Value descriptor;
  Json::Value body;
  if (!Json::Reader().parse(DefaultEventsDescriptor(), descriptor)) return {"descriptor"};
  if (!Json::Reader().parse(bodyText, body) || !body.isObject()) return {"body"};
  // An id that the descriptor lacks gives a null value here, which the object check below turns
  // into "no entry".
  const Json::Value& entry = descriptor["events"][std::to_string(id)];
  if (!entry.isObject()) return {"no entry"};
  std::map<std::string, Json::Value> params;
  for (const Json::Value& param : entry["params"]) params[param["p"].asString()] = param;
  std::vector<std::string> out;
  for (const std::string& name : body.getMemberNames()) {
    const auto found = params.find(name);
    if (found == params.end()) {
      out.push_back("unlisted " + name);
      continue;
    }
    const Json::Value& value = body[name];
    const std::string type = found->second["type"].asString();
    const std::string metric = found->second["metric_type"].asString();
    // JsonCpp's isIntegral looks at the value: for an integer metric 3.0 passes and 3.5 does not.
    const bool ok = type == "metric" ? (metric == "float" || metric == "double" ? value.isDouble() : value.isIntegral())
                                     : value.isString();
    if (!ok) out.push_back("kind of " + name);
    // What is left in the map after the loop is what the body lacks; a parameter of the wrong kind
    // is erased too, so it is reported once.
    params.erase(found);
  }
  for (const auto& [name, param] : params) out.push_back("missing " + name);
  return out;
}

TEST_F(GameOptionsEventsTest, AllThreeEventsValidateAgainstTheBuiltInDescriptor) {
  double now = 1.0e12;
  FpsTracker::SetClock([&now] { return now; });
  GameOptions options;
  GameOptionsInitParams params;
  params.clientId = "1:game:1.0";
  params.profileText = R"({"header": {"library_version": 1, "file_version": 4}, "profiles": {
      "GPU": {"selection": [{"High": []}]}}})";
  ASSERT_TRUE(options.Initialize(params));
  EXPECT_EQ(Mismatches(GameOptions::kDeviceSpecsEvent, options.DeviceSpecsEventBody()), std::vector<std::string>());
  EXPECT_EQ(Mismatches(GameOptions::kSliderUpdateEvent, options.SliderEventBody("GPU")), std::vector<std::string>());
  ASSERT_TRUE(options.FpsStart("level"));
  for (int frame = 0; frame < 20; ++frame) {
    // Time moves only here: 20 ticks cover 20 * 20.0 = 400.0 on the clock, whatever the machine's
    // speed.
    now += 20.0;
    options.FpsTick();
  }
  options.FpsStop("level");
  ASSERT_EQ(options.PendingEvents().size(), 1u);
  EXPECT_EQ(options.PendingEvents().back().id, GameOptions::kFpsReportEvent);
  EXPECT_EQ(Mismatches(GameOptions::kFpsReportEvent, options.PendingEvents().back().body), std::vector<std::string>());
}

}  // namespace
