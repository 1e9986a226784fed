/*
 * Turns calls for single entries into XML held as one text per section, which Text() joins under a
 * common root. The entry methods build their element from the inside out, children first, and
 * append it to its section through Body(), so entries keep call order within a section even when
 * calls for different sections are mixed.
 */
#include "testkit/LevelDataWriter.h"

namespace testkit {
namespace {

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Attribute values are escaped here, but children are inserted as they stand, because they are
// already finished elements from earlier calls. Without children the element closes itself.
std::string Element(const char* name, const LevelDataWriter::Attributes& attributes, const std::string& children) {
  std::string out = std::string("<") + name;
  for (const auto& [key, value] : attributes) out += " " + key + "=\"" + Escaped(value) + "\"";
  if (children.empty()) return out + "/>";
  return out + ">" + children + "</" + name + ">";
}

}  // namespace

// A section is created on first use. Adding one may move the others in the vector, so use the
// returned reference before the next call that could create a section.
std::string& LevelDataWriter::Body(const char* section) {
  for (Section& existing : sections_) {
    if (existing.name == section) return existing.body;
  }
  sections_.push_back({section, std::string()});
  return sections_.back().body;
}

LevelDataWriter& LevelDataWriter::Location(const Attributes& attributes) {
  Body("Locations") += "\n    " + Element("Location", attributes, "");
  return *this;
}

LevelDataWriter& LevelDataWriter::AttackPattern(const std::string& name, const std::vector<Attributes>& attacks) {
  std::string children;
  for (const Attributes& attack : attacks) children += Element("Attack", attack, "");
  Body("BossesAttacks") += "\n    " + Element("AttackPattern", {{"name", name}}, children);
  return *this;
}

LevelDataWriter& LevelDataWriter::Boss(const Attributes& attributes, const std::vector<Attributes>& patterns) {
  std::string children;
  for (const Attributes& pattern : patterns) children += Element("AttackPattern", pattern, "");
  Body("Bosses") += "\n    " + Element("Boss", attributes, children);
  return *this;
}

LevelDataWriter& LevelDataWriter::Sequence(const std::string& levelName, const std::vector<std::string>& chunks) {
  std::string children;
  for (const std::string& chunk : chunks) children += Element("v", {{"v", chunk}}, "");
  Body("LevelSequence") += "\n    " + Element("Sequence", {{"level_name", levelName}}, children);
  return *this;
}

LevelDataWriter& LevelDataWriter::Level(const Attributes& attributes, const std::vector<Attributes>& starGoals) {
  std::string goals;
  for (const Attributes& goal : starGoals) goals += Element("StarGoal", goal, "");
  // A level without goals gets no StarGoals element at all, instead of an empty one.
  Body("StoryMode") += "\n    " + Element("Level", attributes, goals.empty() ? "" : Element("StarGoals", {}, goals));
  return *this;
}

std::string LevelDataWriter::Text() const {
  std::string out = "<LevelData>";
  for (const Section& section : sections_)
    out += "\n  <" + section.name + ">" + section.body + "\n  </" + section.name + ">";
  return out + "\n</LevelData>\n";
}

}  // namespace testkit
