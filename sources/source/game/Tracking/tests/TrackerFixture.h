#pragma once
// The game's trackers behind a live game tracking manager, over the managers they read: the
// profile, the currencies, the inventory, a mission table of three missions (each unlocked by a star of the one
// before), the roster, the consumables table, the booster manager and the buddies. Relaunch saves the manager's record,
// destroys the manager and builds it again over the same record, as a restart of the game does.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Boosters/BoosterMgr.h"
#include "Boosters/ConsumablesDB.h"
#include "Buddies/BuddiesManager.h"
#include "Characters/CharactersManager.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MissionManager.h"
#include "Profile/ProfileManager.h"
#include "Profile/TrackingMgr.h"
#include "Tracking/GameTrackers.h"
#include "testkit/BoosterPrototypes.h"
#include "testkit/GameStage.h"
#include "testkit/LevelDataWriter.h"
#include "testkit/RoleFakes.h"

namespace tracking_test {

class TrackerFixture : public testkit::GameStage {
 protected:
  TrackerFixture() : saved_(TrackingMgr::SetTrackerMakers({})) {
    InstallGameTrackers([] { return true; });
    testkit::LevelDataWriter data;
    // Each mission after the first unlocks with a star of the one before.
    for (int index = 1; index <= 3; ++index) {
      data.Level({{"index", std::to_string(index)},
                  {"name", "level" + std::to_string(index)},
                  {"location", "mvl"},
                  {"type", "Finite"},
                  {"unlock_after_level", std::to_string(index - 1)}});
    }
    pugi::xml_document levels;
    EXPECT_TRUE(levels.load_string(data.Text().c_str()));
    missions_.LoadLevelData(levels);
    pugi::xml_document design;
    EXPECT_TRUE(design.load_string(testkit::kBoosterDesign));
    roster_.LoadCharacters(design);
    consumables_.Parse(design);
    Launch();
  }
  ~TrackerFixture() override {
    manager_.reset();
    TrackingMgr::SetTrackerMakers(saved_);
  }

  void Launch() {
    manager_ = std::make_unique<AppTrackingManager>();
    manager_->Init({}, nullptr);
  }
  void Relaunch() {
    manager_->SaveRecord();
    manager_.reset();
    Launch();
  }
  TrackingMgr& Hub() { return manager_->Hub(); }
  std::uint64_t Mark() const { return manager_->AddedEventCount(); }
  // The events of the id the manager forwarded since the mark.
  std::vector<TrackingParams> Sent(std::int32_t id, std::uint64_t mark) const {
    const auto& kept = manager_->AddedEvents();
    const auto count = static_cast<std::ptrdiff_t>(manager_->AddedEventCount() - mark);
    std::vector<TrackingParams> found;
    for (auto it = kept.end() - count; it != kept.end(); ++it)
      if (it->eventId == id) found.push_back(*it);
    return found;
  }
  static std::int32_t Int(const TrackingParams& event, const char* name) {
    const vtotv3::Value* value = event.Find(name);
    return value ? value->GetInt32() : -1;
  }
  static std::string Str(const TrackingParams& event, const char* name) {
    const vtotv3::Value* value = event.Find(name);
    return value && value->GetText() ? value->GetText() : "<none>";
  }
  // The frames of the given seconds on the manager's play timers.
  void Play(double seconds) { manager_->Update(static_cast<std::uint32_t>(seconds * 1000.0 + 0.5)); }

  std::vector<TrackingMgr::TrackerMaker> saved_;
  ProfileManager profiles_;
  CurrencyManager currencies_;
  InventoryMgr inventory_;
  MissionManager missions_;
  CharactersManager roster_;
  ConsumablesDB consumables_;
  testkit::RecordingHud hud_;
  testkit::RecordingBuddies buddyControl_;
  BoosterMgr boosters_{hud_, buddyControl_};
  BuddiesManager buddies_;
  std::unique_ptr<AppTrackingManager> manager_;
};

}  // namespace tracking_test
