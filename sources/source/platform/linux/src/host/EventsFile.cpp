/*
 * Turns an events file into a list of events, split into stages by its waits, and watches the log
 * to move a player from one stage to the next. Parse cuts the text into lines and words, lets
 * ParseLine read the events and drops everything at the first bad line. During a run ForFrame
 * delivers a stage's events and calls Arm; Logged, on whatever thread logs, notes the first match
 * and its frame, and TakeSeen opens the next stage from that. The player keeps a reference to the
 * file, which must outlive it.
 */
#include "host/EventsFile.h"

#include "core/Log.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace host {
namespace {

// The words are views into the line, not copies: Parse relies on this when it works out a word's
// offset from its pointer.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool ParseInteger(std::string_view word, std::int64_t max, std::int64_t& out) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be used up, so "12x" is refused, as is a number too large for 64 bits. The
  // output is written only on success.
  if (ec != std::errc() || end != word.data() + word.size() || value < 0 || value > max) return false;
  out = value;
  return true;
}

bool ParseCoordinate(std::string_view word, double& out) {
  // from_chars for doubles: no locale, no leading '+', no hex without a prefix.
  double value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars accepts "inf" and "nan", and a NaN would slip through the size comparison, so
  // finiteness is tested on its own.
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value) ||
      std::fabs(value) > EventsFile::kMaxCoordinate)
    return false;
  out = value;
  return true;
}

bool ParsePhase(std::string_view word, ios::TouchPhase& phase) {
  if (word == "began")
    phase = ios::TouchPhase::kBegan;
  else if (word == "moved")
    phase = ios::TouchPhase::kMoved;
  else if (word == "ended")
    phase = ios::TouchPhase::kEnded;
  else if (word == "cancelled")
    phase = ios::TouchPhase::kCancelled;
  else
    return false;
  return true;
}

// One line's event; an empty text when it parsed, else what is wrong.
std::string ParseLine(const std::vector<std::string_view>& words, ScriptedEvent& event) {
  // The caller must pass at least one word; Parse skips lines that have none.
  if (!ParseInteger(words[0], EventsFile::kMaxFrame, event.frame))
    return "the frame is not a number from 0 to 1000000000";
  if (words.size() < 2) return "an event must follow the frame";
  const std::string_view name = words[1];
  struct Simple {
    std::string_view name;
    ScriptedEventKind kind;
  };
  static constexpr Simple kSimple[] = {
      {"resign", ScriptedEventKind::kResignActive},          {"background", ScriptedEventKind::kEnterBackground},
      {"active", ScriptedEventKind::kBecomeActive},          {"terminate", ScriptedEventKind::kTerminate},
      {"memory-warning", ScriptedEventKind::kMemoryWarning}, {"back", ScriptedEventKind::kBack},
      {"main-button", ScriptedEventKind::kMainButton}};
  for (const Simple& s : kSimple) {
    if (name != s.name) continue;
    if (words.size() != 2) return "'" + std::string(name) + "' takes no arguments";
    event.kind = s.kind;
    return {};
  }
  if (name != "touch") return "unknown event '" + std::string(name) + "'";
  // The six words include the frame and the name, as in "30 touch began 1 160 240".
  if (words.size() != 6) return "a touch needs PHASE ID X Y";
  event.kind = ScriptedEventKind::kTouch;
  std::int64_t id = 0;
  if (!ParsePhase(words[2], event.touch.phase)) return "unknown touch phase '" + std::string(words[2]) + "'";
  // The limit keeps scripted ids far below the event pump's mouse and key ids, which use bits 63
  // and 62.
  if (!ParseInteger(words[3], static_cast<std::int64_t>(EventsFile::kMaxCoordinate), id)) return "bad touch id";
  if (!ParseCoordinate(words[4], event.touch.x) || !ParseCoordinate(words[5], event.touch.y))
    return "bad touch position";
  event.touch.id = static_cast<std::uint64_t>(id);
  return {};
}

}  // namespace

EventsFile EventsFile::Parse(std::string_view text) {
  EventsFile file;
  std::size_t lineNumber = 0;
  std::size_t at = 0;
  // The test includes the end itself: text that ends in a newline yields one more, empty line,
  // which is skipped. Without a final newline the last line moves the position to size + 1 and the
  // loop ends.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0].front() == '#') continue;
    std::string error;
    if (words[0] == "wait") {
      // Cut from the line and not joined from the words, so spaces inside the text survive: "wait
      // Level 2  ready" awaits "Level 2  ready" with both spaces. The 4 is the length of "wait".
      std::string_view awaited = line.substr(static_cast<std::size_t>(words[0].data() - line.data()) + 4);
      while (!awaited.empty() && (awaited.front() == ' ' || awaited.front() == '\t')) awaited.remove_prefix(1);
      while (!awaited.empty() && (awaited.back() == ' ' || awaited.back() == '\t')) awaited.remove_suffix(1);
      if (awaited.empty())
        error = "a wait needs the text of a logged line";
      else if (awaited.size() > EventsFile::kMaxWaitText)
        error = "a wait's text is longer than 1000 bytes";
      else
        file.waits.emplace_back(awaited);
    } else {
      ScriptedEvent event;
      error = ParseLine(words, event);
      // Events above the first wait get stage 0 and those below it stage 1, the same count that
      // the player's stage reaches as waits are met.
      event.stage = file.waits.size();
      if (error.empty()) file.events.push_back(event);
    }
    if (!error.empty()) {
      file.ok = false;
      file.error = "line " + std::to_string(lineNumber) + ": " + error;
      file.events.clear();
      file.waits.clear();
      return file;
    }
  }
  // The player walks the list with a single index, so it must be in delivery order. The stable
  // sort keeps file order among events of the same stage and frame.
  std::stable_sort(file.events.begin(), file.events.end(), [](const ScriptedEvent& a, const ScriptedEvent& b) {
    return a.stage != b.stage ? a.stage < b.stage : a.frame < b.frame;
  });
  return file;
}

EventsFile EventsFile::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    EventsFile file;
    file.ok = false;
    file.error = "cannot read '" + path + "'";
    return file;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return Parse(bytes.str());
}

// The log's lines, handed to the player; only while the file has a wait.
class EventsPlayer::Watch final : public kiv::LogSink {
 public:
  explicit Watch(EventsPlayer& player) : player_(player) { Connect(); }
  ~Watch() override { Disconnect(); }
  int Write(const char* line, std::size_t length) override {
    player_.Logged(std::string_view(line, strnlen(line, length)));
    return 0;
  }

 private:
  EventsPlayer& player_;
};

EventsPlayer::EventsPlayer(const EventsFile& file) : file_(file) {
  // Made in the constructor's body, when the mutex and flags are already initialised, because
  // lines may arrive from other threads once it is connected.
  if (!file_.waits.empty()) watch_ = std::make_unique<Watch>(*this);
}

// Defined here because the unique_ptr needs the complete Watch type to delete it.
EventsPlayer::~EventsPlayer() = default;

void EventsPlayer::Logged(std::string_view line) {
  const std::lock_guard<std::mutex> hold(mutex_);
  // Lines logged before the wait is armed do not count, and after the first match later ones
  // cannot move the noted frame.
  if (!waiting_ || seen_ || stage_ >= file_.waits.size()) return;
  if (line.find(file_.waits[stage_]) == std::string_view::npos) return;
  seen_ = true;
  seenFrame_ = currentFrame_.load(std::memory_order_relaxed);
}

std::string EventsPlayer::WaitingFor() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  // The index is valid whenever the flag is set, because ForFrame arms only while a wait is left.
  return waiting_ ? file_.waits[stage_] : std::string();
}

void EventsPlayer::Arm() {
  const std::lock_guard<std::mutex> hold(mutex_);
  // Watches for waits[stage_], the text that opens the next stage.
  waiting_ = true;
  seen_ = false;
}

bool EventsPlayer::TakeSeen() {
  std::int64_t frame = 0;
  std::size_t wait = 0;
  {
    // The lock ends with this block, before the message below is logged: that line comes back
    // through the watch to Logged, which takes the same mutex.
    const std::lock_guard<std::mutex> hold(mutex_);
    if (!seen_) return false;
    frame = seenFrame_;
    wait = ++stage_;
    waiting_ = false;
    seen_ = false;
    // A text logged in frame 119 makes the base 120, so an event with FRAME 0 is due at 120 and
    // one with FRAME 30 at 150.
    base_ = frame + 1;
  }
  // Numbered, not quoted: a line that repeated the text would meet checks that count it.
  KIV_LOG(kiv::kLogInfo72, "[Host] events: wait %zu met in frame %lld", wait, static_cast<long long>(frame));
  return true;
}

}  // namespace host
