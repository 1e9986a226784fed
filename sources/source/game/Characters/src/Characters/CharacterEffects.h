#pragma once
// CharacterEffects: the main character's attached effect entities and ribbon trails. For now its
// owner and per-frame update; the attachments and trails come with the character effects.
class Character;

class CharacterEffects {
 public:
  explicit CharacterEffects(Character& owner) : owner_(owner) {}
  CharacterEffects(const CharacterEffects&) = delete;
  CharacterEffects& operator=(const CharacterEffects&) = delete;

  void UpdateTrails() {}
  Character& Owner() const { return owner_; }

 private:
  Character& owner_;
};
