// The data-centre selection of the client's start, against the loopback back end's data-centre
// list and configuration routes, with the client's worker thread running.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "IdentityFixture.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/identity/SecureStorageManager.h"
#include "online-client/identity/UserDefaults.h"
#include "online-client/services/DataCenterSelector.h"
#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Json.h"

namespace {

// What the start's callback received, from whichever thread completed it.
class Endings {
 public:
  struct Ending {
    std::int32_t op;
    std::int32_t error;
    std::string text;
    bool initialised;
  };
  NyraRequest::Callback Callback() {
    // The callback keeps a bare pointer to this object, so the object must stay alive until no
    // start can call back any more. The fixture's TearDown stops and releases the client while its
    // members still exist.
    return [this](NyraRequest& request) {
      std::string text;
      request.GetResponseAsString(text);
      std::lock_guard<std::mutex> lock(mutex_);
      // Whether the client is initialised is sampled here, inside the callback. A test that asked
      // later could not tell whether initialisation came before the callback or after it.
      list_.push_back({request.State().opCode, request.State().error, text, Nyra::IsInitialized()});
    };
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_.size();
  }
  // Returns a copy made under the lock, because a later push_back may move the list's elements. An
  // index past the end throws std::out_of_range.
  Ending At(std::size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_.at(i);
  }

 private:
  std::mutex mutex_;
  std::vector<Ending> list_;
};

// Builds one list entry as JSON text: Entry("b", true) gives the name "b", preferred true and the
// identifier "id-b". The name goes in without escaping, so it must hold no quotes or backslashes.
std::string Entry(const char* name, bool preferred) {
  return std::string(R"({"name": ")") + name + R"(", "status": "up", "preferred": )" + (preferred ? "true" : "false") +
         R"(, "country_code": "US", "_datacenter_id": "id-)" + name + R"("})";
}

class DataCenterSelectorTest : public online_test::ClientTest {
 protected:
  // This identifier is a segment of the routes that SetUp registers, so the two must change
  // together.
  std::string ClientId() const override { return "game"; }
  void SetUp() override {
    // A failure here ends SetUp, and GoogleTest then skips the test body.
    ASSERT_TRUE(services_.Ok());
    ClientTest::SetUp();
    Nyra::SetClock(&still_);
    // The configuration names the loopback server itself, so a client that takes over this address
    // stays on the test's server.
    const std::string config = R"({"dressin": ")" + services_.server.BaseUrl() + R"("})";
    // "c" gets a route here although some tests leave it out of their list: a stored choice of "c"
    // must still be able to load its addresses.
    for (const char* dc : {"a", "b", "c"})
      services_.SetConfig(std::string("/config/game/datacenters/") + dc + "/urls", config);
  }
  void TearDown() override {
    // The client goes first: its worker thread can use the callback and the clock, which are
    // members of this fixture.
    online_test::StopAndRelease(nyra_);
    ClientTest::TearDown();
  }
  // Takes entries already joined by commas; an empty string gives the empty list "[]".
  void SetList(const std::string& entries) { services_.SetDataCenters("US", "[" + entries + "]"); }
  // Delivers on this (the game) thread until the start has ended that many times.
  void WaitEndings(std::size_t count) {
    // The count covers all starts of the test, so a second start waits for 2. Nothing else ends
    // the loop, so the count must be one that the starts do reach.
    while (endings_.Count() < count) {
      Nyra::DispatchPendingCallbacks();
      std::this_thread::yield();
    }
  }
  // A return of 0 says that the start was accepted. How the selection went arrives later through
  // endings_, even when it failed.
  std::int32_t Start(bool automatic, const std::string& old = "") {
    return nyra_->StartThread(automatic, endings_.Callback(), nullptr, old);
  }

  // Declared before the other members and so destroyed after them; the client is handed its
  // address.
  online_test::StillClock still_;
  // Made before the back end and gone after it: the server stops before the folders go.
  online_test::IdentityFolders folders_;
  testkit::OnlineBackEnd services_;
  Endings endings_;
};

// "a" comes first but is not preferred, and "b" and "c" both are. Taking "b" shows that the flag
// decides and that list order settles a tie.
TEST_F(DataCenterSelectorTest, AutomaticSelectionTakesTheFirstPreferredEntry) {
  SetList(Entry("a", false) + "," + Entry("b", true) + "," + Entry("c", true));
  ASSERT_EQ(Start(true), 0);
  WaitEndings(1);
  const auto ending = endings_.At(0);
  EXPECT_EQ(ending.op, NyraOpCodes::kInitializeAndLoadServiceUrls);
  EXPECT_EQ(ending.error, 0);
  EXPECT_TRUE(ending.initialised);  // called back only once the client is initialised
  EXPECT_EQ(UserDefaults::GetString("SELECTED_DC"), "b");
  EXPECT_EQ(nyra_->GetSelectedDataCenter(), "b");
  EXPECT_EQ(nyra_->GetSelectedDataCenterId(), "id-b");
  // The last request went to the chosen centre's own address route.
  EXPECT_EQ(services_.server.Requests().back().path, "/config/game/datacenters/b/urls");
}

TEST_F(DataCenterSelectorTest, ListsThatSelectNothing) {
  struct Case {
    bool automatic;
    std::string entries;
    std::int32_t op;
    std::int32_t error;
    const char* text;
  };
  // The automatic rows fail for want of a preferred entry. The manual row with two entries is no
  // error: it asks the caller to choose, although "a" is preferred. In the last three rows an
  // entry has the wrong type, such as "preferred" given as the text "true"; the ending's text is
  // filled where the entry is itself a JSON string.
  const Case cases[] = {
      {true, Entry("a", false) + "," + Entry("b", false), NyraOpCodes::kGetDataCenters,
       NyraResult::kNoPreferredDataCenter, "Couldn't get the cached preferred data center!\n"},
      {true, "", NyraOpCodes::kGetDataCenters, NyraResult::kNoPreferredDataCenter,
       "Couldn't get the cached preferred data center!\n"},
      {false, Entry("a", true) + "," + Entry("b", false), NyraOpCodes::kChooseDataCenter, 0, ""},
      {false, R"({"name": "a", "status": "up", "preferred": "true", "country_code": "US", "_datacenter_id": "x"})",
       NyraOpCodes::kGetDataCenters, NyraResult::kDataCenterUnreadable, ""},
      {false, R"("not an entry")", NyraOpCodes::kGetDataCenters, NyraResult::kDataCenterUnreadable, "not an entry"},
      {false, R"({"name": 5})", NyraOpCodes::kGetDataCenters, NyraResult::kDataCenterUnreadable, ""},
  };
  std::size_t seen = 0;
  for (const Case& c : cases) {
    SetList(c.entries);
    ASSERT_EQ(Start(c.automatic), 0);
    // The same client is started again for each row, so the wait is for one ending more than
    // before, and the newest sits at seen - 1.
    WaitEndings(++seen);
    const auto ending = endings_.At(seen - 1);
    EXPECT_EQ(ending.op, c.op) << c.entries;
    EXPECT_EQ(ending.error, c.error) << c.entries;
    EXPECT_EQ(ending.text, c.text) << c.entries;
    EXPECT_FALSE(ending.initialised);
    // Nothing may be stored here: a stored choice would win at the next row's start, and the list
    // would no longer decide.
    EXPECT_EQ(UserDefaults::GetString("SELECTED_DC"), "");
  }
  // An unreadable entry does not replace the last list.
  EXPECT_EQ(nyra_->GetDataCenterSelector()->GetDataCenters().size(), 2u);
}

// A preferred entry does not settle a manual start when two are listed. The second start passes
// "c", which is taken although its flag is false.
TEST_F(DataCenterSelectorTest, ManualSelectionTakesASingleEntryOrTheCallersChoice) {
  SetList(Entry("a", true) + "," + Entry("c", false));
  ASSERT_EQ(Start(false), 0);
  WaitEndings(1);
  EXPECT_EQ(endings_.At(0).op, NyraOpCodes::kChooseDataCenter);
  // The caller chooses and starts again.
  ASSERT_EQ(Start(false, "c"), 0);
  WaitEndings(2);
  EXPECT_EQ(endings_.At(1).op, NyraOpCodes::kInitializeAndLoadServiceUrls);
  EXPECT_EQ(endings_.At(1).error, 0);
  EXPECT_EQ(nyra_->GetSelectedDataCenter(), "c");
  EXPECT_EQ(UserDefaults::GetString("SELECTED_DC"), "c");
}

// The start is manual and the entry is not preferred, yet nobody is asked, because there is
// nothing to choose between.
TEST_F(DataCenterSelectorTest, ASingleEntryIsTakenWhateverItsFlag) {
  SetList(Entry("a", false));
  ASSERT_EQ(Start(false), 0);
  WaitEndings(1);
  EXPECT_EQ(endings_.At(0).op, NyraOpCodes::kInitializeAndLoadServiceUrls);
  EXPECT_EQ(nyra_->GetSelectedDataCenter(), "a");
}

// The stored "c" is not in the list, and an automatic pick would have been "a", so the result can
// come from the stored item alone.
TEST_F(DataCenterSelectorTest, AStoredChoiceWinsAndAnOlderKeychainItemMovesToTheUserDefaults) {
  SetList(Entry("a", true) + "," + Entry("b", true));
  ASSERT_EQ(SecureStorageManager::GetInstance().SetValue("SELECTED_DC", "c", false), 0);
  ASSERT_EQ(Start(true), 0);
  WaitEndings(1);
  EXPECT_EQ(endings_.At(0).op, NyraOpCodes::kInitializeAndLoadServiceUrls);
  EXPECT_EQ(nyra_->GetSelectedDataCenter(), "c");
  EXPECT_EQ(UserDefaults::GetString("SELECTED_DC"), "c");
  // The old item is gone after the move, which leaves one place that holds the choice.
  EXPECT_EQ(SecureStorageManager::GetInstance().GetValue("SELECTED_DC", false), "");
  // The list still arrived and is kept; it selected nothing.
  while (nyra_->GetDataCenterSelector()->GetDataCenters().size() != 2) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
  EXPECT_EQ(nyra_->GetSelectedDataCenter(), "c");
  // The list came in after the start had ended, and its arrival caused no second callback.
  EXPECT_EQ(endings_.Count(), 1u);
}

TEST_F(DataCenterSelectorTest, ChangeMessagesAreReportedOnceAndSelectAtTheNextStart) {
  SetList(Entry("a", true) + "," + Entry("b", false));
  ASSERT_EQ(Start(true), 0);
  WaitEndings(1);
  ASSERT_EQ(endings_.At(0).op, NyraOpCodes::kInitializeAndLoadServiceUrls);
  DataCenterSelector& selector = *nyra_->GetDataCenterSelector();
  Json::Value message;
  ASSERT_EQ(vtwebtools::JsonReader::Parse(
                message, R"({"type": "gift", "gift_type": "alter_DC", "action": "switch", "dataCenterName": 7})"),
            0);
  EXPECT_FALSE(selector.SelectDataCenter(message));  // a number names nothing
  EXPECT_EQ(UserDefaults::GetString("SELECTED_DC"), "a");
  message["dataCenterName"] = "b";
  // The new choice is stored before the call returns, but the notification is queued and needs a
  // dispatch. It uses the callback that was given to the start, so it shows up as the second
  // ending.
  EXPECT_TRUE(selector.SelectDataCenter(message));
  EXPECT_EQ(UserDefaults::GetString("SELECTED_DC"), "b");
  EXPECT_EQ(nyra_->GetSelectedDataCenter(), "a");  // in use until the next start
  WaitEndings(2);
  EXPECT_EQ(endings_.At(1).op, NyraOpCodes::kDataCenterChanged);
  // The same message again is still accepted with true; the count at the end shows that it was not
  // reported a second time.
  EXPECT_TRUE(selector.SelectDataCenter(message));
  // A reset clears the stored choice; no second notification follows.
  message["action"] = "reset";
  EXPECT_TRUE(selector.SelectDataCenter(message));
  EXPECT_EQ(UserDefaults::GetString("SELECTED_DC"), "");
  message["action"] = "other";
  EXPECT_FALSE(selector.SelectDataCenter(message));
  EXPECT_EQ(endings_.Count(), 2u);
}

TEST_F(DataCenterSelectorTest, AfterClearingANewStartSelectsAgain) {
  SetList(Entry("a", true));
  ASSERT_EQ(Start(true), 0);
  WaitEndings(1);
  ASSERT_EQ(nyra_->GetSelectedDataCenter(), "a");
  nyra_->StopThread();  // stopped (and no longer initialised), as after a failed start
  // Without this the stored "a" would win again and the new list would go unused.
  nyra_->GetDataCenterSelector()->ClearSelectedDataCenter();
  // The preferred flag moves from "a" to "b", so a result of "b" proves that the new list was
  // read.
  SetList(Entry("a", false) + "," + Entry("b", true));
  ASSERT_EQ(Start(true), 0);
  WaitEndings(2);
  EXPECT_EQ(endings_.At(1).op, NyraOpCodes::kInitializeAndLoadServiceUrls);
  EXPECT_EQ(nyra_->GetSelectedDataCenter(), "b");
}

TEST(DataCenterEntries, FieldsAreTyped) {
  struct Case {
    const char* object;
    std::int32_t result;
  };
  // Beside the valid first row, each row spoils one thing: a missing field, a field of another
  // type, or a root that is no object. The number 1 does not pass for a boolean, nor null for a
  // text.
  const Case cases[] = {
      {R"({"name": "a", "status": "s", "preferred": true, "country_code": "FR", "_datacenter_id": "1"})", 0},
      {R"({"status": "s", "preferred": true, "country_code": "FR", "_datacenter_id": "1"})", -24},
      {R"({"name": "a", "status": 1, "preferred": true, "country_code": "FR", "_datacenter_id": "1"})", -24},
      {R"({"name": "a", "status": "s", "preferred": 1, "country_code": "FR", "_datacenter_id": "1"})", -24},
      {R"({"name": "a", "status": "s", "preferred": false, "country_code": null, "_datacenter_id": "1"})", -24},
      {R"({"name": "a", "status": "s", "preferred": false, "country_code": "FR"})", -24},
      {"null", -24},
  };
  for (const Case& c : cases) {
    Json::Value value;
    // Every row is valid JSON, "null" included, so a -24 comes from the entry's check and not from
    // the JSON reader.
    ASSERT_EQ(vtwebtools::JsonReader::Parse(value, c.object), 0);
    DataCenter entry;
    EXPECT_EQ(DataCenterSelector::ParseDataCenters(entry, value), c.result) << c.object;
  }
}

}  // namespace
