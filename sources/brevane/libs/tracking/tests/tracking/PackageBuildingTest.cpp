// Package building against the loopback tracking service: the size limit splits a hand-over file
// into packages, (version, token) pairs make packages of their own sent in their order, duplicates
// and routing parameters go, and a damaged record costs only itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TrackingSendingSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/EventList.h"

namespace {

using trackingtest::MakeEvent;
using trackingtest::Stamped;
using trackingtest::WriteEvents;
using vtotv3::Event;

// Fixture on top of the sending tests: Build starts one build directly on the store, and
// PackageLines turns the log back into data, so that a test can compare what was logged with what
// the service received.
class PackageBuildingTest : public trackingtest::SendingTest {
 protected:
  // The map is the caller's and is filled in place. The event is a fresh empty one, so the events
  // a test looks for come from the files it wrote beforehand.
  void Build(std::uint32_t kind, vtotv3::PackageMap& packages) {
    store_->BuildPackage(kind, std::make_shared<Event>(), {}, "", packages);
  }
  // The package UUID of every "Package with event UUID" line, event UUID first, in log order.
  std::vector<std::pair<std::string, std::string>> PackageLines() const {
    std::vector<std::pair<std::string, std::string>> lines;
    const std::string log = LogText();
    const std::string mark = "[Network]: Package with event UUID # ";
    // The search goes on from at + 1, so the same mark isn't found again and the loop ends once no
    // further mark follows.
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
      // The line is cut at its own newline first, because rfind below must find the last " # " of
      // this line and not one from a later line.
      const std::string line = log.substr(at + mark.size(), log.find('\n', at) - at - mark.size());
      // A UUID in text form has 36 characters: the event's opens the remainder, and the package's
      // starts three characters after the start of the last " # ".
      lines.emplace_back(line.substr(0, 36), line.substr(line.rfind(" # ") + 3, 36));
    }
    return lines;
  }
};

TEST_F(PackageBuildingTest, TheLimitSplitsAFileAndEveryEventArrivesOnce) {
  Serve();
  std::vector<std::shared_ptr<Event>> events;
  // A multiset keeps repeats, so an event that arrived twice would make the comparison with the
  // received UUIDs fail; a plain set would hide it.
  std::multiset<std::string> written;
  for (int i = 0; i < 250; ++i) {
    events.push_back(Stamped(trackingtest::kPlainType, "1.0.0", "tok"));
    written.insert(events.back()->GetUUID());
  }
  WriteEvents(store_->priorityAsyncPath, events);
  vtotv3::PackageMap packages;
  Build(vtotv3::kQueuePriority, packages);
  ASSERT_TRUE(WaitForPackages(3));

  std::multiset<std::size_t> sizes;
  std::set<std::string> packageUuids;
  for (const auto& package : Received()) {
    EXPECT_TRUE(package.digestsMatch);
    sizes.insert(trackingtest::EventUuidsOf(package.json).size());
  }
  // 250 events at up to 100 a package give 100, 100 and 50. The sizes are compared as a multiset,
  // so the order in which the packages arrive doesn't matter.
  EXPECT_EQ(sizes, (std::multiset<std::size_t>{50, 100, 100}));
  EXPECT_EQ(ReceivedUuids(), written);
  // One "Adding" line per package, each naming the package its events went out in.
  for (const auto& line : PackageLines()) packageUuids.insert(line.second);
  // Three lines in total, three distinct UUIDs and one line for each UUID together tie lines and
  // packages one to one. The loop alone would also pass on an empty set, which the size check
  // after it rules out.
  EXPECT_EQ(LogCount("[Network]: Adding Priority events to package with UUID: "), 3u);
  for (const std::string& uuid : packageUuids) {
    EXPECT_EQ(LogCount("[Network]: Adding Priority events to package with UUID: " + uuid), 1u) << uuid;
  }
  EXPECT_EQ(packageUuids.size(), 3u);
  // The hand-over file must be gone after the build, or its events could be packed again.
  EXPECT_FALSE(std::filesystem::exists(store_->priorityAsyncPath));
}

TEST_F(PackageBuildingTest, PairsMakeTheirOwnPackagesSentInOrder) {
  Serve();
  std::vector<std::shared_ptr<Event>> events;
  std::map<std::string, std::string> tokenOf;
  // "tok-b" first in the file, "tok-a" sorts first; an event without "ver" or "fat" goes under the
  // game's version and "N/A".
  for (const char* token : {"tok-b", "tok-a", "tok-b", "tok-a", ""}) {
    // The empty token brings an empty version with it, so the fifth event has neither and must end
    // up under ("2.0.0", "N/A").
    events.push_back(Stamped(trackingtest::kPlainType, token[0] != 0 ? "1.0.0" : "", token));
    tokenOf[events.back()->GetUUID()] = token;
  }
  WriteEvents(store_->streamAsyncPath, events);
  vtotv3::PackageMap packages;
  Build(vtotv3::kQueueNormal, packages);
  ASSERT_TRUE(WaitForPackages(3));
  EXPECT_EQ(packages.size(), 3u);
  // Pairs compare by version first and then by token, which gives ("1.0.0", "tok-a"), ("1.0.0",
  // "tok-b"), ("2.0.0", "N/A"), whatever the order in the file.
  EXPECT_EQ(packages.begin()->first, (std::pair<std::string, std::string>("1.0.0", "tok-a")));
  EXPECT_EQ(packages.rbegin()->first, (std::pair<std::string, std::string>("2.0.0", "N/A")));

  const auto lines = PackageLines();
  ASSERT_EQ(lines.size(), 5u);
  std::vector<std::string> order;
  for (const auto& line : lines) order.push_back(tokenOf[line.first]);
  // The file holds b, a, b, a and the empty token; grouped by pair and sent in key order, the log
  // must show a, a, b, b and the empty one.
  EXPECT_EQ(order, (std::vector<std::string>{"tok-a", "tok-a", "tok-b", "tok-b", ""}));
  for (const auto& package : Received()) {
    const std::vector<std::string> uuids = trackingtest::EventUuidsOf(package.json);
    // This has to stop the test on an empty package, because front() on an empty vector is
    // undefined.
    ASSERT_FALSE(uuids.empty());
    for (const std::string& uuid : uuids) EXPECT_EQ(tokenOf[uuid], tokenOf[uuids.front()]);
    // The token travels in the envelope, never on the events.
    EXPECT_EQ(package.json.find("\"fat\""), std::string::npos);
  }
}

TEST_F(PackageBuildingTest, DuplicatesAndRoutingParametersGo) {
  Serve();
  auto launch = Stamped(vtotv3::kLaunchResumeEventType, "1.0.0", "tok");
  auto plain = Stamped(trackingtest::kPlainType, "1.0.0", "tok");
  // Both events get the same two parameters, so a difference in what is sent can come only from
  // their types: previous_time goes from the launch event but stays on the plain one.
  for (const auto& event : {launch, plain}) {
    vtotv3::Value previous(std::uint32_t{99});
    event->SetParameter("previous_time", previous.ToJson());
    vtotv3::Value on(true);
    event->SetParameter("promoted_batch", on.ToJson());
  }
  auto twin = Stamped(trackingtest::kPlainType, "1.0.0", "tok");
  vtotv3::Value sameUuid = vtotv3::Value::FromString(plain->GetUUID());
  // Only the UUID is made equal; the twin is otherwise a separate event and gets no previous_time
  // here. Finding that parameter on the second sent event therefore also shows that the earlier
  // copy was kept.
  twin->SetMember("uuid", sameUuid.ToJson());
  WriteEvents(store_->pointcutPriorityAsyncPath, {launch, plain, twin});
  WriteEvents(store_->batchedAsyncPath, {Stamped(trackingtest::kBatchedType, "1.0.0", "tok")});

  vtotv3::PackageMap packages;
  Build(vtotv3::kQueueBatching, packages);
  // Building the batching queue leaves its file in place, and the single package expected below
  // shows that its event wasn't sent either.
  EXPECT_TRUE(std::filesystem::exists(store_->batchedAsyncPath));
  Build(vtotv3::kQueuePointcutPriority, packages);
  ASSERT_TRUE(WaitForPackages(1));
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(LogCount("[Manager]: (!) Detected duplication of event: " + plain->GetUUID()), 1u);
  EXPECT_EQ(LogCount("[Network]: Adding Priority Pointcut events to package with UUID: "), 1u);

  vtotv3::JsonDocument document;
  document.Parse(Received()[0].json.c_str());
  const vtotv3::JsonValue& sent = document["events"];
  // Three events were written and the twin is dropped, which leaves two. The check must be fatal
  // because the next lines index both.
  ASSERT_EQ(sent.Size(), 2u);
  EXPECT_FALSE(sent[0]["data"].HasMember("previous_time"));
  EXPECT_TRUE(sent[1]["data"].HasMember("previous_time"));
  for (const auto& event : sent.GetArray()) {
    EXPECT_FALSE(event["data"].HasMember("promoted_batch"));
    EXPECT_FALSE(event["data"].HasMember("fat"));
  }
}

TEST_F(PackageBuildingTest, ADamagedRecordCostsItselfOnly) {
  Serve();
  const std::vector<std::shared_ptr<Event>> events = {Stamped(trackingtest::kPlainType, "1.0.0", "tok"),
                                                      Stamped(trackingtest::kPlainType, "1.0.0", "tok"),
                                                      Stamped(trackingtest::kPlainType, "1.0.0", "tok")};
  WriteEvents(store_->streamAsyncPath, events);
  {
    // The second record's checksum: after the header and the first record (size, checksum, data).
    std::fstream file(store_->streamAsyncPath, std::ios::in | std::ios::out | std::ios::binary);
    std::uint8_t size[4];
    file.seekg(16);
    file.read(reinterpret_cast<char*>(size), 4);
    // The size is stored lowest byte first: bytes 2c 01 00 00 give 300, which puts the second
    // record at 16 + 8 + 300 = 324 and its checksum at 328. The top byte is widened to unsigned
    // before the shift, so it can't run into an int's sign bit.
    const std::uint32_t first = size[0] | size[1] << 8 | size[2] << 16 | static_cast<std::uint32_t>(size[3]) << 24;
    file.seekg(16 + 8 + first + 4);
    const int byte = file.get();
    // Reading the byte moved the position past it, and a file stream needs a seek between reading
    // and writing anyway.
    file.seekp(16 + 8 + first + 4);
    // Flipping all eight bits changes the byte whatever it was, so the stored checksum is sure to
    // differ.
    file.put(static_cast<char>(byte ^ 0xff));
  }
  vtotv3::PackageMap packages;
  Build(vtotv3::kQueueNormal, packages);
  ASSERT_TRUE(WaitForPackages(1));
  // The third event arriving shows that reading goes on behind the damaged record instead of
  // stopping there.
  EXPECT_EQ(ReceivedUuids(), (std::multiset<std::string>{events[0]->GetUUID(), events[2]->GetUUID()}));
  EXPECT_EQ(LogCount(vtotv3::ReaderStatus(vtotv3::kReaderChecksum).message), 1u);
  EXPECT_FALSE(std::filesystem::exists(store_->streamAsyncPath));
}

}  // namespace
