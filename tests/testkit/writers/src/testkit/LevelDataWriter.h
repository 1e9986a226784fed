#pragma once
// Writes level data documents ("leveldata"): locations, boss attack patterns, bosses, chunk
// sequences and story missions with their star goals, as XML text. Attributes are written in the
// order given; an entry names its attributes as pairs of name and text. Sections are written in the
// order they were first used, so a test can put them in any order.
#include <string>
#include <utility>
#include <vector>

namespace testkit {

class LevelDataWriter {
 public:
  using Attributes = std::vector<std::pair<std::string, std::string>>;

  LevelDataWriter& Location(const Attributes& attributes);
  // An attack pattern of "BossesAttacks", with its attacks (each a list of attributes).
  LevelDataWriter& AttackPattern(const std::string& name, const std::vector<Attributes>& attacks);
  // A boss with its pattern references ("name" and "weight" each).
  LevelDataWriter& Boss(const Attributes& attributes, const std::vector<Attributes>& patterns = {});
  LevelDataWriter& Sequence(const std::string& levelName, const std::vector<std::string>& chunks);
  // A story mission with its star goals.
  LevelDataWriter& Level(const Attributes& attributes, const std::vector<Attributes>& starGoals = {});

  std::string Text() const;

 private:
  struct Section {
    std::string name;
    std::string body;
  };
  std::string& Body(const char* section);
  std::vector<Section> sections_;
};

}  // namespace testkit
