// The lobby's gift processing: what holds a pending gift back, what applies it, the pop-ups it
// shows and the cloud save after the last one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Inbox/Gifts/CCGift.h"
#include "Inbox/Gifts/CCGiftSave.h"
#include "Inbox/InboxMessages.h"
#include "Inbox/InboxMgr.h"
#include "Online/CrmConfigMgr.h"
#include "Profile/CurrencyManager.h"
#include "Profile/ProfileAccess.h"
#include "Profile/ProfileManager.h"
#include "testkit/GameStage.h"
#include "testkit/RoleFakes.h"

namespace {

// The cloud auto-save as the profile manager sees it: records what reaches it.
class RecordingSaver : public ProfileCloudSaver {
 public:
  explicit RecordingSaver(std::vector<std::string>& events) : events_(events) { ProfileCloudSaver::Register(this); }
  ~RecordingSaver() override { ProfileCloudSaver::Unregister(this); }
  void Upload(const kiv::String& reason, bool forced) override {
    events_.push_back("upload " + std::string(reason.View()) + (forced ? " forced" : ""));
  }
  void RequestUpload(const kiv::String& reason) override { events_.push_back("mark " + std::string(reason.View())); }
  void SetProfileAccess(ProfileAccess*) override {}
  void SetNextUploadDate(std::int64_t) override {}
  void DeleteCloudSaves() override {}

 private:
  std::vector<std::string>& events_;
};

// The game's screens as the gifts see them: pop-ups are open while openScreens lists them; a gift
// pop-up is an event (it closes at once unless holdPopUps).
class GiftScreens : public testkit::RecordingScreens {
 public:
  explicit GiftScreens(std::vector<std::string>& events) : events_(events) {}
  std::shared_ptr<ScreenBase> MakeGiftPopUp(const std::shared_ptr<CCGift>& gift, bool isProgressReset) override {
    events_.push_back(gift ? "popup " + std::string(gift->id.View()) : isProgressReset ? "popup reset" : "popup none");
    return RecordingScreens::MakeGiftPopUp(gift, isProgressReset);
  }

 private:
  std::vector<std::string>& events_;
};

// The game: a save reset is an event and sets the flag that asks for the reset's gift pop-up.
class GiftGame : public testkit::RecordingTime {
 public:
  explicit GiftGame(std::vector<std::string>& events) : events_(events) {}
  void RequestSaveReset() override {
    events_.push_back("save reset");
    resetGiftFlag = true;
  }

 private:
  std::vector<std::string>& events_;
};

class CCGiftSaveTest : public testkit::GameStage {
 protected:
  CCGiftSaveTest() {
    store_.Init();
    config_.appliedOnce = true;
  }
  void Process() { gifts_.Process(); }

  void CompleteChapter() {
    profiles_.GetProfile()->SetTutorialChapterCompleted(kiv::String("saveteamprofilebuddyuse"), true);
  }
  std::shared_ptr<CCGift> Queue(const char* id, std::vector<GiftEntry> entries) {
    auto gift = std::make_shared<CCGift>();
    gift->id = kiv::String(id);
    gift->source = CCGift::kCustomerCare;
    gift->entries = std::move(entries);
    inbox_.AddMessage(gift);
    return gift;
  }
  // The identifiers the inbox store holds, in its order.
  std::vector<std::string> Stored() const {
    std::vector<GameMessagePtr> all;
    store_.GetAll(all);
    std::vector<std::string> ids;
    for (const GameMessagePtr& message : all) ids.emplace_back(message->id.View());
    return ids;
  }
  std::size_t Pending() { return profiles_.GetLocalSettings()->PendingGiftCount(); }
  std::int64_t Rings() const { return currencies_.GetAmount(CurrencyManager::kSoftCurrency); }

  std::vector<std::string> events_;
  RecordingSaver saver_{events_};
  ProfileManager profiles_;
  InboxMessages store_;
  InboxMgr inbox_;
  CurrencyManager currencies_;
  CrmConfigMgr config_;
  GiftScreens screens_{events_};
  GiftGame game_{events_};
  CCGiftSave gifts_{screens_, game_};
  std::vector<std::pair<std::int32_t, std::int32_t>>& open_ = screens_.openScreens;
  bool& resetGiftFlag_ = game_.resetGiftFlag;
};

TEST_F(CCGiftSaveTest, NothingHappensUntilTheChapterIsCompletedAndTheBlockingScreensAreClosed) {
  Queue("g", {{1, 10, kiv::String("soft")}});
  Process();
  EXPECT_TRUE(events_.empty());

  CompleteChapter();
  for (std::int32_t screen : {2, 23}) {
    open_ = {{screen, 2}};
    Process();
    EXPECT_TRUE(events_.empty()) << screen;
  }
  // The same screens on another layer do not hold gifts back.
  open_ = {{2, 1}, {23, 0}};
  const std::int32_t saves = profiles_.savesDone;
  Process();
  EXPECT_EQ(Rings(), 10);
  EXPECT_EQ(events_, (std::vector<std::string>{"popup g", "mark CCGiftSave", "upload CCGiftSave forced"}));
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(profiles_.savesDone, saves + 2);  // the gift's own save, then the one with the cloud
}

TEST_F(CCGiftSaveTest, GiftsWaitForTheConfigurationExceptASingleProfileReset) {
  CompleteChapter();
  config_.appliedOnce = false;
  Queue("soft", {{1, 10, kiv::String("soft")}});
  Process();
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(Pending(), 1u);

  profiles_.GetLocalSettings()->TakePendingGift();
  Queue("wipe", {{6, 0, kiv::String("Gift_Reset_Profile")}});
  Process();
  // The reset's own pop-up comes after the reset (below); a gift left empty by it is saved and gone.
  EXPECT_EQ(events_, (std::vector<std::string>{"save reset"}));
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"soft"})) << "the reset gift left the inbox";

  // After the reset, the next lobby frame shows the reset's pop-up once.
  events_.clear();
  resetGiftFlag_ = true;
  Queue("later", {{1, 5, kiv::String("soft")}});
  Process();
  EXPECT_EQ(events_, (std::vector<std::string>{"popup reset"}));
  Process();
  EXPECT_EQ(events_.size(), 1u);  // the soft gift still waits for the configuration
}

TEST_F(CCGiftSaveTest, EmptyGiftsLeaveWithoutAPopUpAndTheCloudSaveFollowsTheLastGift) {
  CompleteChapter();
  Queue("empty", {});
  Queue("a", {{1, 1, kiv::String("soft")}});
  Queue("b", {{5, 100, kiv::String("Gift_Reset_Rings")}});

  Process();
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(Stored(), (std::vector<std::string>{"a", "b"}));
  Process();
  EXPECT_EQ(events_, (std::vector<std::string>{"popup a"}));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"b"}));
  Process();
  EXPECT_EQ(events_, (std::vector<std::string>{"popup a", "popup b", "mark CCGiftSave", "upload CCGiftSave forced"}));
  EXPECT_EQ(Rings(), 100);
  // Nothing pending: nothing more happens.
  const std::size_t before = events_.size();
  Process();
  EXPECT_EQ(events_.size(), before);
}

TEST_F(CCGiftSaveTest, OneGiftPopUpAtATimeAndTheBlockingPopUpsAreAskedByKind) {
  CompleteChapter();
  screens_.holdPopUps = true;
  Queue("a", {{1, 1, kiv::String("soft")}});
  Queue("b", {{1, 2, kiv::String("soft")}});
  Process();
  EXPECT_EQ(events_, (std::vector<std::string>{"popup a"}));
  EXPECT_NE(gifts_.shownPopUp, nullptr);
  // The second gift waits while the first pop-up is up, frame after frame.
  Process();
  Process();
  EXPECT_EQ(events_.size(), 1u);
  EXPECT_EQ(Pending(), 1u);
  screens_.ClosePopUps();
  EXPECT_EQ(gifts_.shownPopUp, nullptr);
  // A gift pop-up of someone else, then a mission pop-up, hold it back too.
  for (std::int32_t kind : {CCGiftSave::kGiftPopUpKind, CCGiftSave::kMissionInfoPopUpKind}) {
    open_ = {{kind, CCGiftSave::kPopUpLayer}};
    Process();
    EXPECT_EQ(events_.size(), 1u) << kind;
  }
  open_.clear();
  Process();
  EXPECT_EQ(events_, (std::vector<std::string>{"popup a", "popup b", "mark CCGiftSave", "upload CCGiftSave forced"}));
  EXPECT_EQ(Rings(), 3);
}

TEST_F(CCGiftSaveTest, TheResetPopUpComesOnceAndBeforeTheRestOfTheGift) {
  CompleteChapter();
  Queue("wipe", {{6, 0, kiv::String("Gift_Reset_Profile")}, {1, 40, kiv::String("soft")}});
  Process();
  EXPECT_EQ(events_, (std::vector<std::string>{"save reset"}));
  EXPECT_EQ(Pending(), 1u) << "the rest of the gift waits for the reset";
  // The reset's pop-up, then the rest of the gift on the next call.
  Process();
  EXPECT_EQ(events_, (std::vector<std::string>{"save reset", "popup reset"}));
  EXPECT_EQ(screens_.resetPopUps, 1);
  Process();
  EXPECT_EQ(events_, (std::vector<std::string>{"save reset", "popup reset", "popup wipe", "mark CCGiftSave",
                                               "upload CCGiftSave forced"}));
  EXPECT_EQ(Rings(), 40);
}

}  // namespace
