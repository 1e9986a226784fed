#pragma once
// Writes whole descriptor packs as the game loads them ("setup.pellpack", "base_sounds.pellpack"):
// an indexed archive whose information record names the pack, holding the pack's data file
// "<name>.pelldata" and its wave files. The data file has the pack and configuration items, a
// master group with the named groups under it, a default bank, one wave item per wave file and
// the sounds by name.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

struct SoundPackSound {
  std::string name;
  // The wave files it plays (one of them at random), named as the pack names them: the game finds
  // "sfx/Tone.WAV" in the archive's entry "tone.wav" (packs are searched by file name, any case).
  std::vector<std::string> waves;
  std::vector<std::string> children;  // or: other sounds of the pack, by name
  std::string group;                  // the label of one of the pack's groups; empty: none
  bool loop = false;
  bool positional = false;  // 3-D placement ("3dmode" yes), else "no"
  bool hidden = false;
  float cooldownPlays = 0;  // triggers it sits out after playing ("cooldown" in plays)
};

struct SoundPackSpec {
  std::string name;                 // the pack's name (archive information and data file name)
  std::int32_t uid = 1000;          // the pack's UID and the archive's id; items follow it
  bool setup = false;               // a setup pack creates its groups in the engine
  std::vector<std::string> groups;  // group labels, children of the master group
  std::vector<SoundPackSound> sounds;
  std::vector<std::pair<std::string, std::string>> files;  // the archive's wave entries (name, bytes)
  bool pathTable = true;  // false leaves the archive's table of full paths out (only file names)
};

// The archive's bytes.
std::string WriteSoundPack(const SoundPackSpec& spec);

}  // namespace testkit
