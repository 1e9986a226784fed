/*
 * Keeps local copies of leaderboards current and posts the player's score, all through queued
 * online tasks. The manager's frame step drives each registered board, which queues a refresh or a
 * post when one is due; the completion callbacks then parse the answers, set the next wait and
 * announce the outcome as an event. Tasks write into the board's raw JSON members and the
 * callbacks hold a bare pointer to the board, so a board must stay alive while it is busy. The
 * manager's retired list serves that purpose.
 */
#include "Online/Leaderboard.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "Events/EventDispatcher.h"
#include "Online/Tasks/Impl/LeaderboardTasks.h"
#include "Online/Tasks/OnlineJobMgr.h"

namespace {
// The record must be an object, which Parse checks before calling. "12abc" gives 12, "3000000000"
// gives 2147483647, and a member that is a JSON number instead of a text gives 0.
std::int32_t TextNumber(const Json::Value& record, const char* name) {
  const Json::Value& value = record[name];
  if (!value.isString()) return 0;
  // The texts are read as atoi reads them, held to the 32-bit range instead of overflowing.
  const long long read = std::strtoll(value.asCString(), nullptr, 10);
  return static_cast<std::int32_t>(
      std::clamp<long long>(read, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The longest value, 4294967295, needs ten digits and a terminator, so the buffer always suffices.
std::string Decimal(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%u", value);
  return text;
}

// The old entries go first, so an answer that is neither array nor object leaves an empty list. A
// record that is not an object still adds an entry with default values.
void ParseList(const Json::Value& data, std::vector<LeaderboardEntry>& into) {
  into.clear();
  if (!data.isArray() && !data.isObject()) return;
  for (const Json::Value& record : data) into.push_back(LeaderboardEntry::Parse(record));
}
}  // namespace

LeaderboardEntry LeaderboardEntry::Parse(const Json::Value& record) {
  LeaderboardEntry entry;
  if (!record.isObject()) return entry;
  const auto text = [&record](const char* name, std::string& out) {
    if (record[name].isString()) out = record[name].asString();
  };
  // isInt also refuses numbers outside the 32-bit range, for which asInt would throw; the field
  // then keeps its default.
  const auto integer = [&record](const char* name, std::int32_t& out) {
    if (record[name].isInt()) out = record[name].asInt();
  };
  text("credential", entry.credential);
  text("display_name", entry.displayName);
  text("_generatedName", entry.generatedName);
  integer("index", entry.index);
  integer("rank", entry.rank);
  const Json::Value& score = record["score"];
  // The explicit boolean test keeps true from counting as a score of 1.
  if (score.isNumeric() && !score.isBool()) {
    const double value = score.asDouble();
    // The limit is tested before the cast, because converting a double that is out of range is
    // undefined. 12.9 becomes 12, 5000000000 becomes 4294967295, and a negative score stays at the
    // default 0.
    if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
      entry.score = std::numeric_limits<std::uint32_t>::max();
    } else if (value > 0) {
      entry.score = static_cast<std::uint32_t>(value);
    }
  }
  entry.emblem = TextNumber(record, "_emblem");
  entry.stars = TextNumber(record, "_stars");
  entry.vipLevel = TextNumber(record, "_vipLevel");
  entry.carId = TextNumber(record, "_carId");
  entry.carRank = TextNumber(record, "_carRank");
  entry.boosters = TextNumber(record, "_boosters");
  return entry;
}

Leaderboard::Leaderboard(const Settings& settings)
    : name(settings.name),
      ascending(settings.ascending ? 1 : 0),
      lists(settings.lists),
      limit(settings.limit),
      refreshTimer(settings.firstRefreshMs),
      postBackoff(settings.postInitialMs, settings.postMaximumMs),
      autoRefresh(settings.autoRefresh) {
  // Starts the wait for the first refresh at construction, so firstRefreshMs counts from
  // registration.
  refreshTimer.Start(false);
}

void Leaderboard::Update() {
  if (autoRefresh && refreshTimer.IsExpired()) Refresh();
  // Returning before postRequested is looked at keeps a request made during a running post; it is
  // served in the first frame after that post has ended.
  if (postBackoff.busy) return;
  // A fresh request goes out without waiting for the back-off and does not raise the attempt
  // count; only an expired back-off counts as a retry.
  if (postRequested) {
    postRequested = false;
  } else if (postBackoff.IsExpired()) {
    ++postBackoff.attempt;
  } else {
    return;
  }
  postBackoff.armed = false;
  PostScore();
}

// Queues the wanted lists and, whatever the lists mask says, the player's own entry. The tasks
// write into this board's JSON members, which OnRefreshed parses once the queue has completed.
void Leaderboard::Refresh() {
  OnlineJobMgr* jobs = OnlineJobMgr::Instance();
  if (!jobs) return;
  const bool descending = ascending == 0;
  auto queue = std::make_shared<OnlineTaskQueue>();
  if (lists & kTopList) queue->Enqueue(std::make_shared<TaskGetLeaderboardTop>(name, descending, limit, &topData));
  if (lists & kFriendsList)
    queue->Enqueue(std::make_shared<TaskGetLeaderboardFriends>(name, descending, limit, &friendsData));
  queue->Enqueue(std::make_shared<TaskGetLeaderboardAroundMe>(name, descending, 1, &aroundMeData));
  queue->completion = [this](bool success, std::int32_t code) { OnRefreshed(success, code); };
  jobs->AddTask(queue);
  // Marks the refresh as in flight, which IsBusy reads through the timer's stopped member;
  // OnRefreshed starts the timer again for the next wait.
  refreshTimer.Start(true);
}

void Leaderboard::OnRefreshed(bool success, std::int32_t code) {
  refreshTimer.Start(false);
  conflict = false;
  std::uint32_t wait = kWaitAfterFailureMs;
  if (success) {
    refreshTimer.succeeded = true;
    // An empty answer keeps the previous own entry, while the two lists are replaced on every
    // success. A list left out of the mask has null data and so ends up empty.
    if (aroundMeData.isArray() && !aroundMeData.empty()) ownEntry = LeaderboardEntry::Parse(aroundMeData[0u]);
    ParseList(topData, topEntries);
    ParseList(friendsData, friendsEntries);
    wait = kWaitAfterSuccessMs;
  } else if (code == 409) {
    // A 409 sets the conflict flag and is announced as kRefreshed, but parses nothing and keeps
    // the short wait of 30000 ms.
    conflict = true;
    refreshTimer.succeeded = true;
  }
  refreshTimer.duration = wait;
  // The succeeded mark is not cleared here, so a failure after an earlier good refresh is still
  // announced as kRefreshed, with the old entries in place.
  Announce(refreshTimer.succeeded ? kRefreshed : kRefreshFailed);
  topData = Json::Value();
  friendsData = Json::Value();
  aroundMeData = Json::Value();
}

void Leaderboard::PostScore() {
  OnlineJobMgr* jobs = OnlineJobMgr::Instance();
  if (!jobs) return;
  std::map<std::string, std::string> fields;
  fields["_emblem"] = Decimal(emblem);
  fields["_generatedName"] = generatedName;
  fields["_vipLevel"] = Decimal(vipLevel);
  // Zero means there is nothing to send for these three, so the field is left out; emblem,
  // generated name and VIP level are sent in any case.
  if (carRank != 0) fields["_carRank"] = Decimal(carRank);
  if (boosters != 0) fields["_boosters"] = Decimal(boosters);
  if (carId != 0) fields["_carId"] = Decimal(carId);
  auto queue = std::make_shared<OnlineTaskQueue>();
  queue->Enqueue(
      std::make_shared<TaskPostLeaderboardScore>(20, name, ascending == 0, displayName, score, std::move(fields)));
  queue->completion = [this](bool success, std::int32_t code) { OnScorePosted(success, code); };
  jobs->AddTask(queue);
  // Set once the queue is handed over; it blocks further posts in Update and keeps a retired board
  // alive until OnScorePosted clears it.
  postBackoff.busy = true;
}

void Leaderboard::OnScorePosted(bool success, std::int32_t) {
  postBackoff.busy = false;
  if (!success) {
    // A failure announces nothing and only arms the back-off, whose expiry makes Update post again
    // with the values the board holds by then.
    postBackoff.Arm(true);
    return;
  }
  Announce(kScorePosted);
  postBackoff.succeeded = true;
  postBackoff.Reset();
}

void Leaderboard::Announce(std::int32_t kind) const {
  EventDispatcher* dispatcher = EventDispatcher::Main();
  if (!dispatcher) return;
  EventRecord event;
  event.type = kEventType;
  event.name = name;
  event.kind = kind;
  dispatcher->Dispatch(event);
}

Leaderboard* LeaderboardMgr::Register(const Leaderboard::Settings& settings) {
  auto board = std::make_shared<Leaderboard>(settings);
  // For a new name operator[] creates an empty slot, hence the null test. An existing board moves
  // to the retired list before the slot is overwritten, since its tasks may still be running.
  std::shared_ptr<Leaderboard>& slot = boards_[settings.name];
  if (slot) retired_.push_back(slot);
  slot = board;
  // The manager keeps ownership; the pointer stays valid until the board is retired and idle.
  return board.get();
}

bool LeaderboardMgr::Unregister(const std::string& name) {
  const auto found = boards_.find(name);
  if (found == boards_.end()) return false;
  retired_.push_back(found->second);
  boards_.erase(found);
  return true;
}

Leaderboard* LeaderboardMgr::Find(const std::string& name) {
  const auto found = boards_.find(name);
  return found == boards_.end() ? nullptr : found->second.get();
}

void LeaderboardMgr::Update() {
  for (auto& [name, board] : boards_) board->Update();
  // Retired boards are no longer updated, so they start nothing new and become idle once their
  // running completions have been called.
  std::erase_if(retired_, [](const std::shared_ptr<Leaderboard>& board) { return !board->IsBusy(); });
}
