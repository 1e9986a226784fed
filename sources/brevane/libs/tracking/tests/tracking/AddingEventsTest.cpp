// The manager's gate for every event (launch, first resume, pause, force), the value-list paths
// against the descriptor (space, unknown type, counts, control characters), the empty sentinel, the
// types accepted in pause and the tracking service's delay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TrackingPlatformSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/TrackingManagerImpl.h"

namespace {

using trackingtest::EventsIn;
using vtotv3::Value;

// Each test gets a manager built on the fixture's store, with a raw pointer from the store back to
// it. Refused events are looked for as Errors events in Priority.bin, and accepted ones in the
// store's in-memory incoming queue.
class AddingEventsTest : public trackingtest::PlatformStoreTest {
 protected:
  void SetUp() override {
    PlatformStoreTest::SetUp();
    manager_ = std::make_unique<vtotv3::TrackingManagerImpl>(Store());
    store_->manager = manager_.get();
  }
  void TearDown() override {
    // The manager goes before the base class tears down, because it was built on the store that
    // the base holds.
    manager_.reset();
    PlatformStoreTest::TearDown();
  }
  // Sets the three states that GateTable varies one by one. With all of them set, a plain event is
  // accepted with 1 and no error is reported.
  void Resume() {
    manager_->launched = true;
    manager_->sessionNumber = 1;
    manager_->resumed = true;
  }
  // Reads the priority file from disk, so an error must have been written by the time the tested
  // call returns. Events of other types in that file are passed over, and the ids keep the file's
  // order.
  std::vector<std::uint32_t> ErrorIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& event : EventsIn(PathOf("Priority.bin"))) {
      if (event->GetType() == vtotv3::kErrorsEventType) ids.push_back(event->GetIntParameter("error_tracker_id"));
    }
    return ids;
  }
  std::size_t Queued() {
    std::lock_guard<std::mutex> hold(store_->incomingLock);
    return store_->incomingQueue.size();
  }

  std::unique_ptr<vtotv3::TrackingManagerImpl> manager_;
};

// Result 2 goes with the refusals and 1 with the accepted rows. Acceptance doesn't rule out an
// error: the unregistered type added in pause gives 1, reports 4 and is marked as added while
// paused, while the same type with force gives 1 with neither error nor mark.
TEST_F(AddingEventsTest, GateTable) {
  const struct {
    const char* name;
    bool launched;
    std::uint32_t session;
    bool resumed;
    std::uint32_t type;
    bool force;
    int result;
    std::vector<std::uint32_t> errors;
    bool paused;
  } rows[] = {
      {"not launched", false, 0, false, trackingtest::kPlainType, false, 2, {5}, false},
      {"buffer flush not launched", false, 0, false, 6, false, 2, {}, false},
      {"no session", true, 0, false, trackingtest::kPlainType, false, 2, {131765}, false},
      {"QA control without session", true, 0, false, 3, false, 1, {}, false},
      {"paused, registered", true, 1, false, 106282, false, 1, {}, true},
      {"paused, unregistered", true, 1, false, trackingtest::kPlainType, false, 1, {4}, true},
      {"paused, launch event", true, 1, false, 51856, false, 1, {}, false},
      {"paused, forced", true, 1, false, trackingtest::kPlainType, true, 1, {}, false},
      {"resumed", true, 1, true, trackingtest::kPlainType, false, 1, {}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Errors left from the row before would be read back by ErrorIds, so the file goes before a
    // new store is built.
    std::filesystem::remove(PathOf("Priority.bin"));
    store_.reset();
    // Dropping the store makes Store() build a new one and load the descriptor again. The manager
    // has to be replaced with it, since the old one was built on the dropped store.
    manager_ = std::make_unique<vtotv3::TrackingManagerImpl>(Store());
    store_->manager = manager_.get();
    manager_->launched = row.launched;
    manager_->sessionNumber = row.session;
    manager_->resumed = row.resumed;
    auto event = trackingtest::MakeEvent(row.type);
    EXPECT_EQ(manager_->AddEvent(event, row.force), row.result);
    EXPECT_EQ(ErrorIds(), row.errors);
    // The manager marks the very object passed in, so the test's own pointer shows the flag.
    EXPECT_EQ(event->addedWhilePaused, row.paused);
  }
  // The log isn't cleared between rows, so one search after the loop covers the whole table.
  EXPECT_NE(LogText().find("[Manager]: Ignored Data Buffered event"), std::string::npos);
}

// A wrong number of values gives 0, while an unknown type or a control character gives 2. The
// batched type names two parameters and gets one value (131767); the plain type names one and gets
// two (131766). Bytes above 0x7f, as in the UTF-8 accented text, pass.
TEST_F(AddingEventsTest, ValueListTable) {
  Resume();
  const struct {
    const char* name;
    int type;
    std::vector<Value> values;
    int result;
    std::vector<std::uint32_t> errors;
  } rows[] = {
      {"unknown type", 99999, {}, 2, {3}},
      {"too few", static_cast<int>(trackingtest::kBatchedType), {Value(std::uint32_t{1})}, 0, {131767}},
      {"too many",
       static_cast<int>(trackingtest::kPlainType),
       {Value::FromString("a"), Value::FromString("b")},
       0,
       {131766}},
      {"tab", static_cast<int>(trackingtest::kPlainType), {Value::FromString("a\tb")}, 2, {131768}},
      {"DEL", static_cast<int>(trackingtest::kPlainType), {Value::FromString("a\x7f")}, 2, {131768}},
      {"accented", static_cast<int>(trackingtest::kPlainType), {Value::FromString("caf\xc3\xa9")}, 1, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(PathOf("Priority.bin"));
    // The store lives on across these rows, so its writer is opened again after the removal. This
    // row's errors then land in a new file at the path that ErrorIds reads.
    store_->priorityWriter.Open();
    auto list = std::make_shared<vtotv3::EventValueList>();
    list->type = row.type;
    for (const Value& value : row.values) list->values.push_back(value);
    EXPECT_EQ(manager_->AddEventWithValueList(list), row.result);
    EXPECT_EQ(ErrorIds(), row.errors);
  }
  // Just the accented row reached the queue; the five refused ones left nothing there.
  ASSERT_EQ(Queued(), 1u);
  EXPECT_EQ(store_->incomingQueue.back()->GetStringParameter("screen"), "caf\xc3\xa9");

  // A full device: reported, and the intake closes for good.
  manager_->notEnoughSpace = true;
  std::filesystem::remove(PathOf("Priority.bin"));
  store_->priorityWriter.Open();
  EXPECT_EQ(manager_->AddEventWithParameters(static_cast<int>(trackingtest::kPlainType), Value::FromString("x")), 2);
  EXPECT_EQ(ErrorIds(), std::vector<std::uint32_t>{131763});
  // Clearing the flag doesn't undo the refusal: AddEvent still gives 2, and the queue keeps the
  // one event from the table.
  manager_->notEnoughSpace = false;
  EXPECT_EQ(manager_->AddEvent(trackingtest::MakeEvent(trackingtest::kPlainType), false), 2);
  EXPECT_EQ(Queued(), 1u);
}

// The type names coins and email, yet three values are passed. The sentinel takes no name and
// doesn't upset the count, so 25 goes to coins and the address to email.
TEST_F(AddingEventsTest, ASentinelFirstPairsTheRealValueWithTheFirstName) {
  Resume();
  EXPECT_EQ(manager_->AddEventWithParameters(static_cast<int>(trackingtest::kBatchedType), Value::Empty(),
                                             Value(std::uint32_t{25}), Value::FromString("me@example.org")),
            1);
  ASSERT_EQ(Queued(), 1u);
  const auto& event = store_->incomingQueue.back();
  EXPECT_EQ(event->GetType(), trackingtest::kBatchedType);
  EXPECT_EQ(event->GetIntParameter("coins"), 25u);
  // The descriptor marks email for encryption, but the queued event still gives the plain text.
  EXPECT_EQ(event->GetStringParameter("email"), "me@example.org");
}

TEST_F(AddingEventsTest, PauseTypesAreLoggedOnceAndAZeroDelayChangesNothing) {
  // The registration is static and so not tied to this test's manager. This number is used nowhere
  // else in the file, so the first call is a new registration and the second a duplicate.
  vtotv3::TrackingManagerImpl::IgnoreEventType(777001);
  vtotv3::TrackingManagerImpl::IgnoreEventType(777001);
  const std::string log = LogText();
  const std::string line = "Event Type: 777001";
  const std::size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos);
  // The search starts one character past the first hit, so a second line for the same type would
  // be found.
  EXPECT_EQ(log.find(line, first + 1), std::string::npos);
  EXPECT_TRUE(vtotv3::TrackingManagerImpl::IsIgnoredEventType(106282));

  manager_->SetDelay(0);
  EXPECT_TRUE(store_->sendingEnabled);
  EXPECT_FALSE(store_->sendDelayed);
  // A delay above zero switches sending off, sets the delayed flag and stores the given 45 in the
  // counter.
  manager_->SetDelay(45);
  EXPECT_FALSE(store_->sendingEnabled);
  EXPECT_TRUE(store_->sendDelayed);
  EXPECT_EQ(store_->delayCounter.load(), 45u);
}

}  // namespace
