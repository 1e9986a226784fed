#pragma once
// The character roster's manager. So far it holds the current character id, which the level
// sequences' named conditions read (the character's type is the id modulo 3). The roster itself,
// ownership and levels come with the characters.
#include <cstdint>

class CharactersManager {
 public:
  CharactersManager();
  ~CharactersManager();
  CharactersManager(const CharactersManager&) = delete;
  CharactersManager& operator=(const CharactersManager&) = delete;
  // The manager, from its construction to its destruction; null outside.
  static CharactersManager* Instance();

  std::int32_t GetCurrentCharacterId() const { return currentCharacterId_; }
  void SetCurrentCharacterId(std::int32_t id) { currentCharacterId_ = id; }

 private:
  std::int32_t currentCharacterId_ = 0;
};
