// From the game to the tracking service: a customer-care gift applied by the inbox fires the hub's
// gift signal, the message-received tracker emits event 51817, the game tracking manager checks it
// against the built-in descriptor and hands the row to the tracking SDK, which packs it and sends
// it to a loopback HTTPS service, where the binary upload is decoded. A scripted session of screens,
// a level's loading, a mission and a store purchase takes the same road.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <map>
#include <mutex>
#include <set>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Inbox/Gifts/CCGift.h"
#include "Inbox/InboxMessages.h"
#include "Inbox/InboxMgr.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/DefaultEventsDescriptor.h"
#include "Profile/ProfileManager.h"
#include "Profile/StoreManager.h"
#include "Profile/TrackingMgr.h"
#include "Tracking/GameTrackers.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "platform/PlatformLayer.h"
#include "sdkutils/Compression.h"
#include "testkit/GameStage.h"
#include "testkit/HttpServer.h"
#include "testkit/TestCertificates.h"
#include "testkit/TrackingBinary.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/Event.h"
#include "tracking/EventStore.h"
#include "tracking/NetworkTimer.h"
#include "tracking/NyraManager.h"
#include "tracking/TrackingJson.h"
#include "tracking/TrackingManager.h"
#include "tracking/TrackingManagerImpl.h"

namespace {

// The network tick's clock, moved by hand for its lifetime.
class DrivenTicks final : public vtotv3::TickClock::Source {
 public:
  DrivenTicks() { vtotv3::TickClock::Install(this); }
  ~DrivenTicks() override { vtotv3::TickClock::Install(nullptr); }
  DrivenTicks(const DrivenTicks&) = delete;
  DrivenTicks& operator=(const DrivenTicks&) = delete;
  vtotv3::TickClock::duration Now() override { return vtotv3::TickClock::duration(nanoseconds_.load()); }
  void Advance(std::chrono::nanoseconds by) { nanoseconds_ += by.count(); }

 private:
  std::atomic<std::int64_t> nanoseconds_{std::int64_t{1} << 40};
};

// The events of every decoded package the service took whose type is the given one.
struct Received {
  std::mutex lock;
  std::vector<std::string> packages;
};

class GiftToServerTest : public testkit::GameStage {
 protected:
  void SetUp() override {
    kiv::PlatformConfig::Instance().keychain = (dir_.Path() / "keychain").string();
    ios::ResetPlatformQueryCache();
    certificates_ = std::make_unique<testkit::TestCertificates>(dir_.Path());
    ASSERT_TRUE(certificates_->Ok());
    kiv::PlatformConfig::Instance().onlineCaCertificatePath = certificates_->CaFile();
    server_ = std::make_unique<testkit::LoopbackHttpServer>(*certificates_, testkit::TestCertificates::Leaf::kLoopback);
    ASSERT_TRUE(server_->Ok());
    server_->On("/binary", [this](const testkit::HttpRecord& request) {
      const std::vector<std::uint8_t> body(request.body.begin(), request.body.end());
      if (const auto envelope = testkit::ReadTrackingBinary(body)) {
        const std::string payload = request.body.substr(envelope->consumed);
        std::vector<std::uint8_t> inflated;
        if (sdkutils::Inflate(std::vector<std::uint8_t>(payload.begin(), payload.end()), inflated) ==
            sdkutils::kZlibDone) {
          if (const auto package = testkit::ReadTrackingBinary(inflated)) {
            std::lock_guard<std::mutex> hold(received_.lock);
            received_.packages.push_back(package->json);
          }
        }
      }
      return testkit::HttpReply{};
    });
    layer_ = PlatformLayer::Create();
    ASSERT_TRUE(layer_);
  }
  void TearDown() override {
    server_->Stop();
    layer_.reset();
  }

  // The events of the types the service took, as JSON texts, in the order of their "token" (the
  // store's stamp, one more for each event pushed).
  std::vector<std::string> EventsOf(const std::set<int>& types) {
    std::vector<std::pair<std::int64_t, std::string>> found;
    std::lock_guard<std::mutex> hold(received_.lock);
    for (const std::string& text : received_.packages) {
      vtotv3::JsonDocument document;
      document.Parse(text.c_str());
      const vtotv3::JsonValue* events = document.IsObject() ? vtotv3::FindMemberValue(document, "events") : nullptr;
      if (!events || !events->IsArray()) continue;
      for (const vtotv3::JsonValue& event : events->GetArray()) {
        const vtotv3::JsonValue* type = event.IsObject() ? vtotv3::FindMemberValue(event, "type") : nullptr;
        if (!type || !type->IsNumber() || types.count(type->GetInt()) == 0) continue;
        const vtotv3::JsonValue* token = vtotv3::FindMemberValue(event, "token");
        found.emplace_back(token && token->IsNumber() ? token->GetInt64() : 0, vtotv3::CompactJson(event));
      }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> texts;
    for (auto& [token, text] : found) texts.push_back(std::move(text));
    return texts;
  }
  std::vector<std::string> MessageEvents() { return EventsOf({51817}); }

  // Starts the SDK's sending to the loopback service with a player's token.
  static void SendToService(std::uint16_t port) {
    vtotv3::TrackingManagerImpl* impl = vtotv3::TrackingManagerImpl::GetInstance({});
    ASSERT_NE(impl, nullptr);
    impl->nyraManager->serviceUrlKnown = true;
    impl->store.sendInterval = 30;
    impl->store.timerPeriod = vtotv3::EventStore::TimerPeriodFor(30);
    const bool tls = true;
    impl->SetTrackingService("127.0.0.1:" + std::to_string(port), &tls);
    auto token = std::make_shared<vtotv3::Event>(true);
    token->SetType(8);
    token->SetStringParameter(vtotv3::kFatKey, "acct-7,token-of-the-player");
    impl->store.Push(token, true, true, false);
  }

  std::unique_ptr<testkit::TestCertificates> certificates_;
  std::unique_ptr<testkit::LoopbackHttpServer> server_;
  std::shared_ptr<PlatformLayer> layer_;
  Received received_;
};

TEST_F(GiftToServerTest, AGiftAppliedByTheInboxReachesTheServiceAsAMessageReceivedEvent) {
  DrivenTicks ticks;
  const std::vector<TrackingMgr::TrackerMaker> saved = TrackingMgr::SetTrackerMakers({});
  InstallGameTrackers([] { return true; });
  std::shared_ptr<vtotv3::TrackingManager> facade = vtotv3::TrackingManager::CreateSingleInstance({});
  ASSERT_TRUE(facade);
  {
    ProfileManager profiles;
    CurrencyManager currencies;
    currencies.SetAmount(CurrencyManager::kSoftCurrency, 120, 0);
    InboxMessages store;
    InboxMgr inbox;
    AppTrackingManager manager;
    manager.Init({1001, "3.1.0", "client"}, facade);
    SendToService(server_->Port());

    const std::shared_ptr<CCGift> gift = CCGift::CreateFromCustomerCare(
        kiv::String("cc_gift_1"), 0, CCGift::kCustomerCare, R"({"gifts":[{"name":"soft","value":"50"}]})");
    ASSERT_NE(gift, nullptr);
    inbox.AddMessage(gift);
    gift->Apply();
    EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), 170);

    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (MessageEvents().empty() && std::chrono::steady_clock::now() < limit) {
      ticks.Advance(std::chrono::seconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  }
  facade.reset();
  TrackingMgr::SetTrackerMakers(saved);
  const std::vector<std::string> events = MessageEvents();
  ASSERT_EQ(events.size(), 1u);
  // Each value went out under the wire key of its descriptor name: the source, no item, the soft
  // currency given and the balance after the gift.
  vtotv3::JsonDocument event;
  event.Parse(events[0].c_str());
  ASSERT_TRUE(event.IsObject());
  const vtotv3::JsonValue* data = vtotv3::FindMemberValue(event, "data");
  ASSERT_TRUE(data && data->IsObject()) << events[0];
  EXPECT_EQ(vtotv3::StringMember(*data, "4i3"), "customer_care") << events[0];
  const std::pair<const char*, int> numbers[] = {{"1w5", 0}, {"1w3", 0}, {"1c3", 170}, {"1c4", 50}};
  for (const auto& [key, value] : numbers) {
    const vtotv3::JsonValue* member = vtotv3::FindMemberValue(*data, key);
    ASSERT_TRUE(member && member->IsInt()) << key << " in " << events[0];
    EXPECT_EQ(member->GetInt(), value) << key;
  }
}

// The wire key of each parameter name of the event in the built-in descriptor.
std::map<std::string, std::string> WireKeys(int type) {
  std::map<std::string, std::string> keys;
  vtotv3::JsonDocument descriptor;
  descriptor.Parse(DefaultEventsDescriptor().c_str());
  const vtotv3::JsonValue* events = descriptor.IsObject() ? vtotv3::FindMemberValue(descriptor, "events") : nullptr;
  const std::string id = std::to_string(type);
  const vtotv3::JsonValue* event = events ? vtotv3::FindMemberValue(*events, id.c_str()) : nullptr;
  const vtotv3::JsonValue* params = event ? vtotv3::FindMemberValue(*event, "params") : nullptr;
  if (!params || !params->IsArray()) return keys;
  for (const vtotv3::JsonValue& param : params->GetArray())
    keys[vtotv3::StringMember(param, "p")] = vtotv3::StringMember(param, "k");
  return keys;
}

TEST_F(GiftToServerTest, AScriptedSessionReachesTheServiceAsItsStreamedEventsInOrder) {
  DrivenTicks ticks;
  const std::vector<TrackingMgr::TrackerMaker> saved = TrackingMgr::SetTrackerMakers({});
  InstallGameTrackers([] { return true; });
  std::shared_ptr<vtotv3::TrackingManager> facade = vtotv3::TrackingManager::CreateSingleInstance({});
  ASSERT_TRUE(facade);
  // "Visit Screen" and "Loading Times" are batched: they wait in the batching queue to be merged
  // and go in a later session; the mission and the purchase are streamed at once.
  const std::set<int> types = {51906, 51908};
  {
    ProfileManager profiles;
    CurrencyManager currencies;
    currencies.SetAmount(CurrencyManager::kSoftCurrency, 400, 0);
    StoreManager store;
    store.InitOfflineStore();
    auto pack = std::make_shared<StoreProductEntry>(true, kiv::String("rings"), kiv::String("rings_pack_1"));
    ProductPrice price;
    price.price = 1.99;
    pack->SetPrice(1, price);
    store.AddProduct(pack);
    AppTrackingManager manager;
    manager.Init({1001, "3.1.0", "client"}, facade);
    SendToService(server_->Port());

    // The lobby, the team screen over it and back; a level loads for 1.5 s, is played for 42.7 s and
    // finished with three stars; a pack of rings is bought in the store.
    TrackingMgr& hub = manager.Hub();
    hub.sigScreenEnter.Emit(1);
    hub.sigScreenEnter.Emit(3);
    hub.sigScreenLeave.Emit(3);
    hub.sigLoading.Emit(true);
    manager.Update(1500);
    hub.sigGameplayStart.Emit();
    hub.sigScreenEnter.Emit(6);
    manager.Update(42700);
    hub.sigMissionResult.Emit(true, 250, 3);
    hub.sigScreenEnter.Emit(10);
    PurchaseRecord purchase;
    purchase.productId = kiv::String("rings_pack_1");
    purchase.transactionId = kiv::String("tx-1");
    store.OnPurchaseResult(purchase, 0, kiv::String(), 0);
    store.OnPurchaseResult(purchase, 0, kiv::String(), 0);  // the same transaction again: no event

    std::vector<std::int32_t> added;
    for (const TrackingParams& event : manager.AddedEvents())
      if (event.eventId != 51904) added.push_back(event.eventId);
    EXPECT_EQ(added, (std::vector<std::int32_t>{51909, 51903, 51906, 51908})) << "handed to the SDK in order";

    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (EventsOf(types).size() < 2 && std::chrono::steady_clock::now() < limit) {
      ticks.Advance(std::chrono::seconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  }
  facade.reset();
  TrackingMgr::SetTrackerMakers(saved);
  const std::vector<std::string> events = EventsOf(types);
  struct Expected {
    int type;
    std::map<std::string, int> values;
  };
  const Expected expected[] = {
      {51906,
       {{"result", 111513},
        {"time_spent", 42},
        {"stars_earned", 3},
        {"soft_currency1_earned", 250},
        {"equipped_booster01", 0},
        {"revive_count", 0}}},
      {51908, {{"currency_paid", 1}, {"spend_action", 111547}, {"soft_currency1_balance", 400}, {"item_name", 0}}},
  };
  ASSERT_EQ(events.size(), std::size(expected));
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(events[i]);
    vtotv3::JsonDocument event;
    event.Parse(events[i].c_str());
    ASSERT_TRUE(event.IsObject());
    const vtotv3::JsonValue* type = vtotv3::FindMemberValue(event, "type");
    ASSERT_TRUE(type && type->IsInt());
    EXPECT_EQ(type->GetInt(), expected[i].type);
    const std::map<std::string, std::string> keys = WireKeys(expected[i].type);
    const vtotv3::JsonValue* data = vtotv3::FindMemberValue(event, "data");
    ASSERT_TRUE(data && data->IsObject());
    for (const auto& [name, value] : expected[i].values) {
      const auto key = keys.find(name);
      ASSERT_NE(key, keys.end()) << name;
      const vtotv3::JsonValue* member = vtotv3::FindMemberValue(*data, key->second.c_str());
      ASSERT_TRUE(member && member->IsInt()) << name;
      EXPECT_EQ(member->GetInt(), value) << name;
    }
  }
}

}  // namespace
