/*
 * Fills a mini-game configuration from its own record when the entity is created. The helpers read
 * into a temporary and write the member only after a successful read, so a missing key leaves the
 * default in place. The base class reads the shared keys and ends with GameEntity's creation; the
 * boss variant reads its one extra path and then hands on to the base.
 */
#include "Entities/MiniGameConfigEntity.h"

#include <algorithm>
#include <strings.h>

#include "Entities/MovingContainerRecords.h"

namespace {

void ReadText(const DataEntity& record, const char* key, kiv::String& out) {
  const kiv::String name(key);
  kiv::String read;
  if (record.HasParamValue(name, 0) && record.GetString(name, &read)) out = read;
}

void ReadFlag(const DataEntity& record, const char* key, std::uint8_t& out) {
  // The stored byte becomes a real bool for ReadBool and comes back as exactly 0 or 1.
  bool on = out != 0;
  if (ReadBool(record, key, on)) out = on ? 1 : 0;
}

void ReadEntityPath(const DataEntity& record, const char* key, mirel::Path& out) {
  const kiv::String name(key);
  mirel::Path read;
  if (record.HasParamValue(name, 0) && record.GetPath(name, &read)) out = std::move(read);
}

void ReadColor(const DataEntity& record, const char* key, std::uint32_t& out) {
  const kiv::String name(key);
  float rgba[4] = {0, 0, 0, 0};
  if (record.HasParamValue(name, 0) && record.GetVec4f(name, rgba)) out = MiniGameConfigEntity::PackColor(rgba);
}

}  // namespace

std::uint32_t MiniGameConfigEntity::PackColor(const float rgba[4]) {
  auto channel = [](float value) -> std::uint32_t {
    const float scaled = value * 255.0f;
    // The negated test also sends NaN to 0, since NaN fails every comparison and casting it to an
    // integer would be undefined.
    if (!(scaled > 0.0f)) return 0;
    // The cast truncates: 0.5 scales to 127.5 and gives 127. A value of 2.0 is held at 255, so it
    // cannot spill into the neighbouring channel.
    return static_cast<std::uint32_t>(std::min(scaled, 255.0f));
  };
  // Opaque red {1, 0, 0, 1} packs to 0xFFFF0000.
  return (channel(rgba[3]) << 24) | (channel(rgba[0]) << 16) | (channel(rgba[1]) << 8) | channel(rgba[2]);
}

void MiniGameConfigEntity::OnCreated() {
  kiv::String type;
  ReadText(*this, "MiniGameType", type);
  // A missing type counts as a boss level. The null test comes first because strcasecmp needs a
  // real string.
  isBoss = type.IsNull() || strcasecmp(type.CStr(), "Fly") != 0 ? 1 : 0;
  ReadEntityPath(*this, "Background", background);
  ReadEntityPath(*this, "Camera", camera);
  ReadVec3(*this, "SpawnPoint", spawnPoint);
  ReadFloat(*this, "TimeLimit", timeLimit);
  ReadFlag(*this, "UseIntroTransition", useIntroTransition);
  ReadColor(*this, "IntroFadeColor", introFadeColor);
  ReadFloat(*this, "IntroFadeDuration", introFadeDuration);
  ReadFloat(*this, "CharacterIntroFlightDuration", characterIntroFlightDuration);
  ReadFlag(*this, "UseOutroTransition", useOutroTransition);
  ReadColor(*this, "OutroFadeColor", outroFadeColor);
  ReadFloat(*this, "OutroFadeDuration", outroFadeDuration);
  ReadFlag(*this, "UseTitleText", useTitleText);
  ReadText(*this, "TitleText", titleText);
  ReadFloat(*this, "TitleDisplayDuration", titleDisplayDuration);
  ReadFlag(*this, "UseCustomSpeed", useCustomSpeed);
  ReadFloat(*this, "CustomSpeed", customSpeed);
  ReadFlag(*this, "UseVerticalBounds", useVerticalBounds);
  ReadFloat(*this, "LowerBound", lowerBound);
  ReadFloat(*this, "UpperBound", upperBound);
  kiv::String track;
  ReadText(*this, "Music", track);
  music = track.IsNull() || strcasecmp(track.CStr(), "none") == 0 ? kiv::String() : track;
  GameEntity::OnCreated();
}

void BossMiniGameConfigEntity::OnCreated() {
  // Read before the base call, so the path is already set when GameEntity's creation runs.
  ReadEntityPath(*this, "BossEnemy", bossEnemy);
  MiniGameConfigEntity::OnCreated();
}
