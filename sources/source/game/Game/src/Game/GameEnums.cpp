/*
 * Translates character types and actor states to text, and character types back from text, through
 * two maps built on first use. Lookups that find nothing fall back to None or the empty text
 * instead of failing. As the maps are never freed, references to them stay valid even while other
 * static objects are being destroyed.
 */
#include "Game/GameEnums.h"

// The tables are made on first use, so that no other static object depends on their order of
// construction; the texts are never released.
const std::map<CharacterType, kiv::String>& CharacterTypeNames() {
  static const auto* names = new std::map<CharacterType, kiv::String>{
      {CharacterType::Speed, "Speed"}, {CharacterType::Fly, "Fly"}, {CharacterType::Power, "Power"}};
  return *names;
}

const std::map<ActorStateId, kiv::String>& ActorStateIdNames() {
  static const auto* names = [] {
    const char* texts[] = {"none",
                           "idle",
                           "run",
                           "jump",
                           "special_ability",
                           "fast_run",
                           "fall",
                           "stumble",
                           "spring",
                           "dash",
                           "dash_ring",
                           "rail",
                           "wall_collision",
                           "damage",
                           "revive_flight",
                           "minigame_fly",
                           "buddy_idle",
                           "buddy_abilityCastSuccessful",
                           "boss_entry_point",
                           "boss_basic_flight",
                           "boss_projectile_attack",
                           "boss_pre_attack",
                           "boss_rammin_attack",
                           "boss_get_damage",
                           "boss_death",
                           "win",
                           "win_loop"};
    auto* map = new std::map<ActorStateId, kiv::String>();
    std::int32_t value = 0;
    // A text's position is its state's value: "none" is 0, "jump" 3 and "win_loop" 26. A state
    // inserted in the enum needs its text at the same place, or each later name shifts by one.
    for (const char* text : texts) map->emplace(static_cast<ActorStateId>(value++), kiv::String(text));
    return map;
  }();
  return *names;
}

CharacterType CharacterTypeFromText(const kiv::String& text) {
  for (const auto& [value, name] : CharacterTypeNames())
    if (name == text) return value;
  // The caller cannot tell an unknown text from an empty one, as both end here.
  return CharacterType::None;
}

kiv::String CharacterTypeText(CharacterType type) {
  const auto& names = CharacterTypeNames();
  const auto it = names.find(type);
  return it == names.end() ? kiv::String() : it->second;
}

kiv::String ActorStateIdText(ActorStateId state) {
  const auto& names = ActorStateIdNames();
  const auto it = names.find(state);
  // The end test has to precede the access to it->second; the text is returned as a value, not as
  // a reference into the map.
  return it == names.end() ? kiv::String() : it->second;
}
