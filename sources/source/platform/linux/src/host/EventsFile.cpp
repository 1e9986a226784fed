#include "host/EventsFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace host {
namespace {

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
  if (ec != std::errc() || end != word.data() + word.size() || value < 0 || value > max) return false;
  out = value;
  return true;
}

bool ParseCoordinate(std::string_view word, double& out) {
  // from_chars for doubles: no locale, no leading '+', no hex without a prefix.
  double value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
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
      {"memory-warning", ScriptedEventKind::kMemoryWarning}, {"back", ScriptedEventKind::kBack}};
  for (const Simple& s : kSimple) {
    if (name != s.name) continue;
    if (words.size() != 2) return "'" + std::string(name) + "' takes no arguments";
    event.kind = s.kind;
    return {};
  }
  if (name != "touch") return "unknown event '" + std::string(name) + "'";
  if (words.size() != 6) return "a touch needs PHASE ID X Y";
  event.kind = ScriptedEventKind::kTouch;
  std::int64_t id = 0;
  if (!ParsePhase(words[2], event.touch.phase)) return "unknown touch phase '" + std::string(words[2]) + "'";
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
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0].front() == '#') continue;
    ScriptedEvent event;
    const std::string error = ParseLine(words, event);
    if (!error.empty()) {
      file.ok = false;
      file.error = "line " + std::to_string(lineNumber) + ": " + error;
      file.events.clear();
      return file;
    }
    file.events.push_back(event);
  }
  std::stable_sort(file.events.begin(), file.events.end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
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

}  // namespace host
