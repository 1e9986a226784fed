// The cloud auto-save against the back end's cloud storage, headless: the pop-ups are answered
// through their answer slots, and a second device of the same account is one whose saves are keyed
// with its own identifier. Frames run the auto-save's update and the online client's deliveries; the
// online clock is moved by the test.
#include "Online/CloudAutoSave.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>

#include <chrono>
#include <thread>

#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MissionManager.h"
#include "Profile/ProfileManager.h"
#include "Profile/ProfileMarker.h"
#include "Profile/ProfileParts.h"
#include "SaveGame/SaveGameCloudFixture.h"
#include "ios/PlatformQueries.h"
#include "stream/MemoryStream.h"

namespace save_test {
namespace {

constexpr const char* kKey1 = "$savegamelib.objects.key1";
const std::uint8_t kOtherDevice[16] = {0xd0, 0xd1, 0xd2, 0xd3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6};

// The pop-up as the tests see it: the request it was opened with; answering writes the slot and
// raises the close signal, as the game's pop-ups do.
class FakePopUp : public CloudSavePopUp {
 public:
  explicit FakePopUp(CloudPopUpRequest r) : request(std::move(r)) {}
  kiv::ScopedConnection ConnectClosed(std::function<void()> handler) override {
    return closed.Connect(std::move(handler));
  }
  void Close() override { takenAway = true; }
  void Answer(std::int32_t answer) {
    *request.answer = answer;
    closed.Emit();
  }

  CloudPopUpRequest request;
  kiv::Signal<> closed;
  bool takenAway = false;
};

// A saved part standing for the roster and the buddies: it writes its counts, which the summary
// counters installed by the test read back.
class CountsPart : public RecordSerializable {
 public:
  void SaveToRecord(RecordDB& records) override {
    records.Set(kiv::String("TestCharacters"), RecordDB::Record::Int32(characters));
    records.Set(kiv::String("TestBuddies"), RecordDB::Record::Int32(buddies));
  }
  void LoadFromRecord(RecordDB& records) override {
    // A profile without the record is a first start, which owns one character (as the roster does).
    characters = records.Exists(kiv::String("TestCharacters")) ? Count(records, "TestCharacters") : 1;
    buddies = Count(records, "TestBuddies");
  }
  static std::int32_t Count(const RecordDB& records, const char* key) {
    const RecordDB::Record& found = records.Find(kiv::String(key));
    return found.type == RecordDB::kInt32 ? found.AsInt32() : 0;
  }
  std::int32_t characters = 1;
  std::int32_t buddies = 0;
};

// What another device's profile record holds.
struct DeviceProfile {
  std::map<std::int32_t, std::int32_t> stars;
  std::int64_t rings = 0;
  std::int32_t characters = 1;
  std::int32_t buddies = 0;
  std::int32_t playTime = 0;
};

class CloudAutoSaveTest : public SaveGameCloudTest {
 protected:
  void SetUp() override {
    SaveGameCloudTest::SetUp();
    if (HasFatalFailure()) return;
    previousDisk_ = ios::SetFreeDiskSpaceProvider([] { return std::uint64_t{1} << 32; });
    // The host makes the documents folder before the profile's first save.
    std::filesystem::create_directories(Documents());
    storage_->SetQuota(Me(), 5, 5, 0);
    SaveSummary::CharacterCounter() = [](const RecordDB& r) { return CountsPart::Count(r, "TestCharacters"); };
    SaveSummary::BuddyCounter() = [](const RecordDB& r) { return CountsPart::Count(r, "TestBuddies"); };
    profiles_.GetProfile()->AddSavedPart(&counts_);
    // Three story missions, whose stars are saved and loaded with the profile.
    pugi::xml_document levelData;
    levelData.load_string(
        "<LevelData><StoryMode><Level index='0' location='mvl' type='Tutorial'/>"
        "<Level index='1' location='mvl' type='Finite'/><Level index='2' location='mvl' type='Finite'/>"
        "</StoryMode></LevelData>");
    missions_.LoadLevelData(levelData);
    profiles_.GetProfile()->AddSavedPart(&missions_);
    NewCloud();
    tracking_.Hub().sigRemoteSaveAccepted.Connect([this] { ++cloudAccepted_; });
    tracking_.Hub().sigCustomerCareSaveAccepted.Connect([this] { ++careAccepted_; });
  }
  // A fresh auto-save (the old one goes first); the profile's load hands it its interface.
  void NewCloud() {
    cloud_.reset();
    CloudAutoSave::Environment environment;
    environment.internet = [this] { return internet_; };
    environment.library = [this] { return saves_; };
    environment.openPopUp = [this](const CloudPopUpRequest& request) -> std::shared_ptr<CloudSavePopUp> {
      auto popUp = std::make_shared<FakePopUp>(request);
      popUps_.push_back(popUp);
      return popUp;
    };
    cloud_ = std::make_unique<CloudAutoSave>(std::move(environment));
    // What the last frame changed is on disk before the next start reads it.
    profiles_.Update();
    RecordDB settings;
    profiles_.Load(&settings);
  }
  void TearDown() override {
    cloud_.reset();
    profiles_.GetProfile()->RemoveSavedPart(&counts_);
    profiles_.GetProfile()->RemoveSavedPart(&missions_);
    SaveSummary::CharacterCounter() = nullptr;
    SaveSummary::BuddyCounter() = nullptr;
    ios::SetFreeDiskSpaceProvider(previousDisk_);
    // The back end's threads end first: a connection's last bytes written after the client closed
    // it would otherwise meet the descriptors the fixture's folder walk reuses.
    backend_.server.Stop();
    SaveGameCloudTest::TearDown();
  }

  // Frames until the condition holds; false after ten seconds of real time.
  template <typename Condition>
  bool Frames(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      cloud_->Update(16);
      Nyra::DispatchPendingCallbacks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void FramesFor(int count) {
    for (int i = 0; i < count; ++i) {
      cloud_->Update(16);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The online client is ready and the coordinator asks for the listing.
  void GoOnline() {
    cloud_->OnOnlineReady();
    ASSERT_EQ(cloud_->state, CloudAutoSave::kReady);
    cloud_->refreshWhenOnline = true;
  }
  // The profile record another device would upload.
  static std::vector<std::uint8_t> ProfileBytes(const DeviceProfile& device) {
    RecordDB record;
    ProfileMarker::Write(record);
    // The missions' records: each mission's first stars earned.
    auto stars = std::make_shared<RecordDB>();
    std::int32_t k = 0;
    for (const auto& [index, count] : device.stars) {
      auto entry = std::make_shared<RecordDB>();
      entry->Set(kiv::String("MissionIndex"), RecordDB::Record::Int32(index));
      entry->Set(kiv::String("MissionProgress"), RecordDB::Record::Int32((1 << count) - 1));
      stars->Set(kiv::String::Format("Mission_%d", k++), RecordDB::Record::Tree(entry));
    }
    stars->Set(kiv::String("MissionsAmount"), RecordDB::Record::Int32(k));
    record.Set(kiv::String(MissionManager::kSaveKey), RecordDB::Record::Tree(stars));
    // The device's soft currency, saved by a currency manager as the profile saves it.
    CurrencyManager currencies;
    currencies.Reset(false);
    currencies.SetAmount(CurrencyManager::kSoftCurrency, static_cast<std::int32_t>(device.rings), 0);
    currencies.SaveToRecord(record);
    record.Set(kiv::String(SaveSummary::kPlayTimeKey), RecordDB::Record::Int64(device.playTime));
    record.Set(kiv::String("TestCharacters"), RecordDB::Record::Int32(device.characters));
    record.Set(kiv::String("TestBuddies"), RecordDB::Record::Int32(device.buddies));
    record.Set(kiv::String(SaveSummary::kVersionKey), RecordDB::Record::Int32(SaveSummary::kVersion));
    record.storageType = RecordDB::kStorageBinary;
    kiv::MemoryStream stream;
    record.Save(stream);
    return std::vector<std::uint8_t>(stream.Data(), stream.Data() + stream.Content().size);
  }
  // Cloud saves of the other device under key1 to keyN, with these dates and profiles.
  void PlantCloudSaves(const std::vector<std::pair<std::int64_t, DeviceProfile>>& saves) {
    Json::Value root(Json::objectValue);
    root["TOC"] = Json::Value(Json::objectValue);
    for (std::size_t i = 0; i < saves.size(); ++i) {
      const std::string key = SaveGameManager::kSaveKeyPrefix + std::to_string(i + 1);
      Put(key, Base64(FileKeyedWith(kOtherDevice, {ProfileBytes(saves[i].second)})));
      Json::Value entry(Json::objectValue);
      entry["Date"] = std::to_string(saves[i].first);
      entry["Description"] = "other device " + std::to_string(i + 1);
      entry["TavikFileKey"] = key;
      entry["VTUID"] = Base64(kOtherDevice, 16);
      entry["Version"] = "1";
      root["TOC"][key] = entry;
    }
    Put(SaveGameManager::kTocKey, vtwebtools::JsonWriter::CompactText(root));
  }
  // The table-of-contents entry whose description ends with the reason, or null.
  bool CloudHasSaveWithReason(const std::string& reason, std::string* key = nullptr,
                              std::string* description = nullptr) {
    if (Stored(SaveGameManager::kTocKey) == "<none>") return false;
    const Json::Value toc = StoredToc()["TOC"];
    for (const std::string& name : toc.getMemberNames()) {
      const std::string text = toc[name]["Description"].asString();
      if (text.size() > reason.size() && text.compare(text.size() - reason.size(), reason.size(), reason) == 0) {
        if (key) *key = name;
        if (description) *description = text;
        return true;
      }
    }
    return false;
  }
  FakePopUp& LastPopUp() { return *popUps_.back(); }
  std::int32_t Stars() { return static_cast<std::int32_t>(missions_.GetTotalStars()); }
  // The running profile's stars by mission (the first stars of each), replacing all earlier ones.
  void SetStars(const std::map<std::int32_t, std::int32_t>& stars) {
    missions_.ResetProgress();
    for (const auto& [index, count] : stars) missions_.SetMissionStars(index, (std::uint64_t{1} << count) - 1);
  }
  // A customer-care order naming a save of the other device stored under "ccsave".
  Json::Value CareMessage(const DeviceProfile& profile, const char* type) {
    Put("ccsave", Base64(FileKeyedWith(kOtherDevice, {ProfileBytes(profile)})));
    Json::Value message(Json::objectValue);
    message["type"] = type;
    message["version"] = "1";
    message["token"] = backend_.Grants().back().accessToken;
    message["tavikSaveKey"] = "ccsave";
    message["key"] = Base64(kOtherDevice, 16);
    return message;
  }

  bool internet_ = true;
  ProfileManager profiles_;
  MissionManager missions_;
  CurrencyManager& currency_ = profiles_.GetProfile()->Currencies();
  AppTrackingManager tracking_;
  CountsPart counts_;
  std::unique_ptr<CloudAutoSave> cloud_;
  std::vector<std::shared_ptr<FakePopUp>> popUps_;
  int cloudAccepted_ = 0;
  int careAccepted_ = 0;
  ios::FreeDiskSpaceProvider previousDisk_;
};

TEST_F(CloudAutoSaveTest, WithoutACloudSaveTheNextCloudSaveMakesKey1AndTheDailyUploadWaitsADay) {
  SetStars({{0, 3}, {1, 2}});
  ASSERT_NO_FATAL_FAILURE(GoOnline());
  ASSERT_TRUE(Frames([this] { return cloud_->state == CloudAutoSave::kFailed; }));
  EXPECT_EQ(cloud_->listStatus, 2);  // the listing answered 404
  EXPECT_TRUE(cloud_->checkConflict);
  cloud_->CheckConflict();
  EXPECT_TRUE(popUps_.empty());
  EXPECT_EQ(Stored(SaveGameManager::kTocKey), "<none>");

  profiles_.SaveProgress(true, kiv::String("MissionDone"));
  std::string key, description;
  ASSERT_TRUE(Frames([&] { return CloudHasSaveWithReason("_MissionDone", &key, &description); }));
  EXPECT_EQ(key, kKey1);
  EXPECT_EQ(description.rfind("rings_0_stars_5_characters_1_buddies_0_size_", 0), 0u) << description;
  ASSERT_TRUE(Frames([this] { return cloud_->state == CloudAutoSave::kFailed; }));
  EXPECT_FALSE(cloud_->StopwatchRunning());
  EXPECT_FALSE(profiles_.GetLocalSettings()->hasPendingCloudSave);
  EXPECT_EQ(profiles_.GetCloudSaveDate(), clock_.Now() / 1000 + CloudAutoSave::kDaySeconds);

  // Nothing more until the next progress save or the next day.
  clock_.Advance(3 * CloudAutoSave::kRetryMs);
  FramesFor(20);
  EXPECT_TRUE(CloudHasSaveWithReason("_MissionDone"));
  clock_.Advance(CloudAutoSave::kDaySeconds * 1000);
  ASSERT_TRUE(Frames([&] { return CloudHasSaveWithReason("_VTCAutoSave", &key); }));
  EXPECT_EQ(key, "$savegamelib.objects.key2");
}

TEST_F(CloudAutoSaveTest, TheConflictIsJudgedOnCharactersBuddiesAndStars) {
  struct Case {
    const char* name;
    DeviceProfile cloud;
    bool choice;
  };
  // The running profile: 3 stars, 100 rings, one character, no buddy.
  const Case cases[] = {
      {"one star more", {{{0, 3}, {1, 1}}, 0, 1, 0}, true},
      {"one character more", {{{0, 3}}, 0, 2, 0}, true},
      {"one buddy more", {{{0, 3}}, 0, 1, 1}, true},
      {"more rings only", {{{0, 3}}, 5000, 1, 0}, false},
      {"a longer play time only", {{{0, 3}}, 0, 1, 0, 90000}, false},
      {"fewer stars", {{{0, 2}}, 0, 1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetStars({{0, 3}});
    currency_.Earn(CurrencyManager::kSoftCurrency, 100 - static_cast<std::int32_t>(currency_.GetAmount(0)), 0);
    popUps_.clear();
    NewCloud();
    PlantCloudSaves({{1000, c.cloud}});
    ASSERT_NO_FATAL_FAILURE(GoOnline());
    ASSERT_TRUE(Frames([this] { return cloud_->checkConflict; }));
    EXPECT_EQ(cloud_->saveStatus, 0);
    EXPECT_EQ(cloud_->state, CloudAutoSave::kIdle);
    cloud_->CheckConflict();
    EXPECT_EQ(popUps_.size(), c.choice ? 1u : 0u);
    if (c.choice) {
      EXPECT_EQ(LastPopUp().request.kind, CloudPopUpRequest::kConflict);
      EXPECT_EQ(LastPopUp().request.firstLabel, "$STR_POPUP_CONFLICT_USE_LOCAL");
      EXPECT_EQ(LastPopUp().request.secondLabel, "$STR_POPUP_CONFLICT_USE_CLOUD");
      EXPECT_EQ(LastPopUp().request.local.stars, 3);
      EXPECT_EQ(LastPopUp().request.local.rings, 100);
      EXPECT_EQ(LastPopUp().request.cloud.characters, c.cloud.characters);
    } else {
      EXPECT_EQ(cloud_->listStatus, 1);
    }
  }
}

TEST_F(CloudAutoSaveTest, TakingTheCloudSaveReplacesTheProfileAndReuploadsIt) {
  SetStars({{0, 3}});
  // The local file as the running profile committed it while offline.
  internet_ = false;
  cloud_->OnOnlineReady();
  profiles_.SaveProgress(true, kiv::String("Before"));
  ASSERT_TRUE(Exists("savefile.dat"));
  internet_ = true;
  PlantCloudSaves({{1000, DeviceProfile{{{0, 3}, {1, 1}}, 40, 1, 0}}});
  ASSERT_NO_FATAL_FAILURE(GoOnline());
  ASSERT_TRUE(Frames([this] { return cloud_->checkConflict; }));
  cloud_->CheckConflict();
  ASSERT_EQ(popUps_.size(), 1u);

  // "No" in either confirmation goes back to the choice.
  struct Step {
    std::int32_t answer;
    CloudPopUpRequest::Kind next;
    const char* nextText;
  };
  const Step steps[] = {
      {2, CloudPopUpRequest::kConfirmation, "$STR_POPUP_CONFLICT_KEEP_REMOTE_CLOUD_CONFIRMATION"},
      {2, CloudPopUpRequest::kConflict, ""},
      {1, CloudPopUpRequest::kConfirmation, "$STR_POPUP_CONFLICT_KEEP_LOCAL_CLOUD_CONFIRMATION"},
      {2, CloudPopUpRequest::kConflict, ""},
      {2, CloudPopUpRequest::kConfirmation, "$STR_POPUP_CONFLICT_KEEP_REMOTE_CLOUD_CONFIRMATION"},
  };
  for (const Step& step : steps) {
    const std::size_t shown = popUps_.size();
    LastPopUp().Answer(step.answer);
    ASSERT_EQ(popUps_.size(), shown + 1);
    EXPECT_EQ(LastPopUp().request.kind, step.next);
    EXPECT_EQ(LastPopUp().request.text, step.nextText);
  }
  EXPECT_EQ(LastPopUp().request.title, "$STR_POPUP_CONFLICT_CONFIRMATION_TITLE");
  EXPECT_EQ(Stars(), 3);
  // The profile's followers (the online coordinator) copy the profile that replaced theirs.
  struct Follower : ProfileListener {
    void OnProfileChanged() override { ++told; }
    int told = 0;
  } follower;
  profiles_.Listeners().Add(&follower);
  profiles_.GetProfile()->changed = true;
  LastPopUp().Answer(1);  // yes: take the cloud save
  profiles_.Listeners().Remove(&follower);
  EXPECT_EQ(follower.told, 1);
  EXPECT_FALSE(profiles_.GetProfile()->changed);
  EXPECT_EQ(Stars(), 4);
  EXPECT_EQ(currency_.GetAmount(0), 40);
  EXPECT_EQ(cloudAccepted_, 1);
  EXPECT_EQ(cloud_->saveStatus, 1);
  EXPECT_TRUE(SaveSummary::FromRecord(cloud_->DownloadedRecord()).version == 0);

  std::string description;
  ASSERT_TRUE(Frames([&] { return CloudHasSaveWithReason("_AcceptRemoteSave", nullptr, &description); }));
  EXPECT_NE(description.find("_stars_4_"), std::string::npos) << description;
  // No stray file took the backup's place: it is still a save that reads back.
  std::int32_t code = -1;
  EXPECT_EQ(Load(SaveGameManager::kBackupFile, 1, code).size(), 1u);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(Exists(kKey1));
}

TEST_F(CloudAutoSaveTest, AnOfflineUploadCommitsLocallyAndGoesOut120SecondsAfterTheInternetReturns) {
  SetStars({{0, 1}});
  internet_ = false;
  cloud_->OnOnlineReady();
  profiles_.SaveProgress(true, kiv::String("Offline"));
  std::int32_t code = -1;
  EXPECT_EQ(Load("savefile.dat", 1, code).size(), 1u);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(profiles_.GetLocalSettings()->hasPendingCloudSave);
  EXPECT_EQ(profiles_.GetLocalSettings()->pendingCloudSaveReason, "Offline");
  EXPECT_TRUE(cloud_->StopwatchRunning());

  clock_.Advance(10000);
  FramesFor(10);  // still offline
  internet_ = true;
  FramesFor(10);
  clock_.Advance(50000);
  FramesFor(10);  // 60 s after the attempt
  EXPECT_EQ(Stored(SaveGameManager::kTocKey), "<none>");
  clock_.Advance(60001);
  ASSERT_TRUE(Frames([this] { return CloudHasSaveWithReason("_Offline"); }));
  ASSERT_TRUE(Frames([this] { return !profiles_.GetLocalSettings()->hasPendingCloudSave; }));
}

TEST_F(CloudAutoSaveTest, APendingCloudSaveOfTheLastRunUploadsOnTheFirstFrameOnline) {
  profiles_.SetPendingCloudSave(true, kiv::String("LastRun"));
  NewCloud();
  cloud_->OnOnlineReady();
  ASSERT_TRUE(Frames([this] { return CloudHasSaveWithReason("_LastRun"); }));
}

TEST_F(CloudAutoSaveTest, NoUploadStartsBeforeTheProfileInterfaceExists) {
  cloud_->SetProfileAccess(nullptr);
  cloud_->OnOnlineReady();
  cloud_->Upload(kiv::String("Early"), true);
  EXPECT_EQ(cloud_->state, CloudAutoSave::kReady);
  EXPECT_FALSE(Exists("savefile.dat"));
  EXPECT_TRUE(cloud_->StopwatchRunning());
  // The interface arrives; the waiting request goes out on the retry.
  cloud_->SetProfileAccess(&profiles_.GetProfileAccess());
  clock_.Advance(CloudAutoSave::kRetryMs + 1);
  ASSERT_TRUE(Frames([this] { return CloudHasSaveWithReason("_Early"); }));
}

TEST_F(CloudAutoSaveTest, AMandatoryCustomerCareRestoreIsAppliedBeforeAnyPopUpAndASecondOrderIsIgnored) {
  SetStars({{0, 1}});
  cloud_->OnOnlineReady();
  cloud_->StartConflictResolution(CareMessage(DeviceProfile{{{0, 3}, {1, 3}}, 7, 1, 0}, "MandatoryRestoreSave"), false);
  CloudConflict* resolver = cloud_->GetResolver();
  ASSERT_NE(resolver, nullptr);
  ASSERT_TRUE(Frames([&] { return resolver->step == 1; }));
  EXPECT_TRUE(popUps_.empty());
  EXPECT_EQ(Stars(), 6);
  EXPECT_EQ(careAccepted_, 1);
  EXPECT_FALSE(saves_->IsCustomerCareSaveWaiting());
  EXPECT_FALSE(Exists(SaveGameManager::kCustomerCareFile));
  EXPECT_TRUE(resolver->resolvePending);
  // The accepted save became "savefile.dat", which the upload's commit then kept as the backup.
  std::int32_t code = -1;
  const auto chunks = Load(SaveGameManager::kBackupFile, 1, code);
  ASSERT_EQ(chunks.size(), 1u);
  RecordDB backup;
  kiv::MemoryViewStream stream(static_cast<const void*>(chunks[0].data()),
                               static_cast<std::uint32_t>(chunks[0].size()));
  ASSERT_TRUE(backup.Load(stream));
  EXPECT_EQ(SaveSummary::FromRecord(backup).stars, 6);

  cloud_->StartConflictResolution(CareMessage(DeviceProfile{{{0, 1}}, 0, 1, 0}, "MandatoryRestoreSave"), false);
  EXPECT_EQ(cloud_->GetResolver(), resolver);
  EXPECT_FALSE(cloud_->careRestoreRequested);

  resolver->Resolve();
  ASSERT_EQ(popUps_.size(), 1u);
  EXPECT_EQ(LastPopUp().request.kind, CloudPopUpRequest::kMessage);
  EXPECT_EQ(LastPopUp().request.title, "$STR_MENU_WARNING");
  EXPECT_EQ(LastPopUp().request.text, "$STR_POPUP_CONFLICT_CCRESTORE_MANDATORY_TEXT");
  LastPopUp().Answer(1);
  ASSERT_EQ(popUps_.size(), 2u);
  EXPECT_EQ(LastPopUp().request.kind, CloudPopUpRequest::kCustomerCare);
  EXPECT_FALSE(LastPopUp().request.optional);
  LastPopUp().Answer(1);
  EXPECT_EQ(resolver->step, 7);
  FramesFor(1);
  EXPECT_EQ(cloud_->GetResolver(), nullptr);
  ASSERT_TRUE(Frames([this] { return CloudHasSaveWithReason("_AcceptCCSave"); }));
  EXPECT_EQ(Stars(), 6);  // the second order changed nothing
}

// A loaded ordinary download is not the customer-care save: while the resolver's download cannot
// start, nothing is accepted and no pop-up shows.
TEST_F(CloudAutoSaveTest, TheResolverWaitsForItsOwnDownloadNotAnOrdinaryOne) {
  SetStars({{0, 1}});
  cloud_->OnOnlineReady();
  const std::string before = Exists("savefile.dat") ? FileText("savefile.dat") : std::string("<none>");
  cloud_->saveStatus = 0;                        // an ordinary cloud save is loaded
  cloud_->state = CloudAutoSave::kRestoreRetry;  // a state in which no customer-care download starts
  cloud_->StartConflictResolution(CareMessage(DeviceProfile{{{0, 3}}, 0, 1, 0}, "MandatoryRestoreSave"), false);
  FramesFor(5);
  ASSERT_NE(cloud_->GetResolver(), nullptr);
  EXPECT_EQ(cloud_->GetResolver()->step, 0);
  EXPECT_EQ(careAccepted_, 0);
  EXPECT_EQ(Stars(), 1);
  EXPECT_EQ(Exists("savefile.dat") ? FileText("savefile.dat") : std::string("<none>"), before);
  EXPECT_TRUE(cloud_->careRestoreRequested);
}

TEST_F(CloudAutoSaveTest, AnOptionalCustomerCareRestoreFollowsThePlayersAnswers) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> answers;  // to the pop-ups in the order they come
    std::vector<const char*> texts;     // of the pop-ups shown after the first
    std::int32_t stars;
    const char* reason;
  };
  const Case cases[] = {
      {"declined, then no, then yes to keeping the local profile",
       {2, 2, 2, 1},
       {"$STR_POPUP_CONFLICT_KEEP_LOCAL_CLOUD_CONFIRMATION", "$STR_POPUP_RESTORE_VIEW_CONFIRMATION",
        "$STR_POPUP_CONFLICT_KEEP_LOCAL_CLOUD_CONFIRMATION"},
       2,
       "_AcceptLocalSave"},
      {"viewed, accepted and confirmed",
       {1, 1, 1},
       {"", "$STR_POPUP_CONFLICT_KEEP_REMOTE_CONFIRMATION"},
       9,
       "_AcceptCCSave"},
      {"viewed, cancelled, then no and a second look accepted",
       {1, 2, 2, 1, 1},
       {"", "$STR_POPUP_CONFLICT_KEEP_LOCAL_CLOUD_CONFIRMATION", "", "$STR_POPUP_CONFLICT_KEEP_REMOTE_CONFIRMATION"},
       9,
       "_AcceptCCSave"},
  };
  cloud_->OnOnlineReady();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetStars({{0, 2}});
    popUps_.clear();
    Put(SaveGameManager::kTocKey, "{\"TOC\":{}}\n");
    cloud_->StartConflictResolution(
        CareMessage(DeviceProfile{{{0, 3}, {1, 3}, {2, 3}}, 0, 1, 0}, "OptionalRestoreSave"), true);
    CloudConflict* resolver = cloud_->GetResolver();
    ASSERT_NE(resolver, nullptr);
    ASSERT_TRUE(Frames([&] { return resolver->step == 1; }));
    EXPECT_TRUE(saves_->IsCustomerCareSaveWaiting());
    EXPECT_EQ(Stars(), 2);
    resolver->Resolve();
    ASSERT_EQ(popUps_.size(), 1u);
    EXPECT_EQ(LastPopUp().request.text, "$STR_POPUP_RESTORE_VIEW_CONFIRMATION");
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      const std::size_t shown = popUps_.size();
      LastPopUp().Answer(c.answers[i]);
      if (i < c.texts.size()) {
        ASSERT_EQ(popUps_.size(), shown + 1) << i;
        EXPECT_EQ(LastPopUp().request.text, c.texts[i]) << i;
      }
    }
    EXPECT_EQ(resolver->step, 7);
    EXPECT_EQ(Stars(), c.stars);
    EXPECT_FALSE(saves_->IsCustomerCareSaveWaiting());
    EXPECT_FALSE(Exists(SaveGameManager::kCustomerCareFile));
    FramesFor(1);
    EXPECT_EQ(cloud_->GetResolver(), nullptr);
    ASSERT_TRUE(Frames([&] { return CloudHasSaveWithReason(c.reason); }));
  }
}

TEST_F(CloudAutoSaveTest, WithFiveCloudSavesTheAcceptedLocalProfileReusesTheOldest) {
  SetStars({{0, 1}});
  const DeviceProfile more{{{0, 3}, {1, 3}}, 0, 1, 0};
  PlantCloudSaves({{5000, more}, {4000, more}, {1000, more}, {7000, more}, {6000, more}});
  ASSERT_NO_FATAL_FAILURE(GoOnline());
  ASSERT_TRUE(Frames([this] { return cloud_->checkConflict; }));
  EXPECT_EQ(cloud_->restoreKey, "$savegamelib.objects.key4");  // the newest
  cloud_->CheckConflict();
  ASSERT_EQ(popUps_.size(), 1u);
  LastPopUp().Answer(1);  // local
  LastPopUp().Answer(1);  // yes
  EXPECT_EQ(Stars(), 1);
  std::string key;
  ASSERT_TRUE(Frames([&] { return CloudHasSaveWithReason("_AcceptLocalSave", &key); }));
  EXPECT_EQ(key, "$savegamelib.objects.key3");
  EXPECT_EQ(StoredToc()["TOC"].size(), 5u);
}

TEST_F(CloudAutoSaveTest, AnUnreadableDownloadShowsNoConflict) {
  // The newest cloud save holds bytes that are no profile record.
  PlantCloudSaves({{1000, DeviceProfile{}}});
  const std::vector<std::uint8_t> junk = Payload(5, 300, false);
  Put(kKey1, Base64(FileKeyedWith(kOtherDevice, {junk})));
  ASSERT_NO_FATAL_FAILURE(GoOnline());
  ASSERT_TRUE(Frames([this] { return cloud_->checkConflict; }));
  EXPECT_EQ(cloud_->saveStatus, 2);
  EXPECT_EQ(cloud_->state, CloudAutoSave::kFailed);
  cloud_->CheckConflict();
  EXPECT_TRUE(popUps_.empty());
}

// The profile reset's deletion reaches the cloud only once the online client is ready, and takes
// the conflict pop-up on screen away.
TEST_F(CloudAutoSaveTest, DeletingTheCloudSavesWaitsForTheOnlineClientAndClosesTheChoice) {
  SetStars({{0, 1}});
  PlantCloudSaves({{1000, DeviceProfile{{{0, 3}}, 0, 1, 0}}});
  cloud_->DeleteCloudSaves();  // not ready: nothing happens
  EXPECT_NE(Stored(SaveGameManager::kTocKey), "<none>");
  ASSERT_NO_FATAL_FAILURE(GoOnline());
  ASSERT_TRUE(Frames([this] { return cloud_->checkConflict; }));
  cloud_->CheckConflict();
  ASSERT_EQ(popUps_.size(), 1u);
  ProfileCloudSaver::Instance()->DeleteCloudSaves();
  EXPECT_EQ(Stored(SaveGameManager::kTocKey), "<none>");
  EXPECT_EQ(Stored(kKey1), "<none>");
  EXPECT_TRUE(LastPopUp().takenAway);
}

// The library's workers only queue their results: nothing of the auto-save changes until the main
// thread's update, however long after the worker ended (run under ThreadSanitizer too).
TEST_F(CloudAutoSaveTest, ConcurrencyResultsWaitForTheMainThreadsUpdate) {
  PlantCloudSaves({{1000, DeviceProfile{{{0, 3}}, 0, 1, 0}}});
  ASSERT_NO_FATAL_FAILURE(GoOnline());
  cloud_->Update(16);
  ASSERT_EQ(cloud_->state, CloudAutoSave::kListing);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (saves_->WorkerName(0) == nullptr || saves_->IsWorkerRunning(0)) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(cloud_->state, CloudAutoSave::kListing);
  EXPECT_EQ(cloud_->listStatus, 1);
  EXPECT_TRUE(cloud_->CloudSaves().empty());
  cloud_->Update(16);
  EXPECT_EQ(cloud_->listStatus, 0);
  ASSERT_EQ(cloud_->CloudSaves().size(), 1u);
  // The listing's result started the restore of the newest save, on its own worker.
  EXPECT_EQ(cloud_->state, CloudAutoSave::kRestoring);
  // A second readiness report leaves the restore under way alone.
  cloud_->OnOnlineReady();
  EXPECT_EQ(cloud_->state, CloudAutoSave::kRestoring);
  // Meanwhile the main thread keeps updating while the restore runs.
  ASSERT_TRUE(Frames([this] { return cloud_->saveStatus == 0; }));
  EXPECT_EQ(cloud_->state, CloudAutoSave::kIdle);
}

// The game services keep the library alive: a worker that finishes after the auto-save is gone
// queues its result where nothing reads it.
TEST_F(CloudAutoSaveTest, ConcurrencyAnAutoSaveGoneBeforeItsWorkerLeavesNothingBehind) {
  cloud_->OnOnlineReady();
  profiles_.SaveProgress(true, kiv::String("Leaving"));
  ASSERT_EQ(cloud_->state, CloudAutoSave::kUploading);
  cloud_.reset();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (saves_->IsWorkerRunning(1)) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(CloudHasSaveWithReason("_Leaving"));
  // Its success was never recorded: the next auto-save sends the pending save again.
  EXPECT_TRUE(profiles_.GetLocalSettings()->hasPendingCloudSave);
  NewCloud();
  cloud_->OnOnlineReady();
  cloud_->Update(16);
  EXPECT_EQ(cloud_->state, CloudAutoSave::kUploading);
  ASSERT_TRUE(Frames([this] { return !profiles_.GetLocalSettings()->hasPendingCloudSave; }));
}

}  // namespace
}  // namespace save_test
