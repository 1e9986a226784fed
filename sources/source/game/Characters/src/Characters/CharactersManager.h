#pragma once
// The character roster's manager. So far it holds the current character id, which the level
// sequences' named conditions read (the character's type is the id modulo 3), and finds a
// character's definition. The roster itself, ownership and levels come with the characters.
#include <cstdint>

#include "core/KivString.h"

class CharacterDef;

class CharactersManager {
 public:
  // The roster's ids: 0 Vexil … 8 Torvek; 10 is none (or any).
  static constexpr std::int32_t kCharacterCount = 9;
  static constexpr std::int32_t kNoCharacter = 10;
  // The template library's list of the character definitions.
  static const kiv::String kDefinitionsFolder;  // "lMainCharacters"

  CharactersManager();
  ~CharactersManager();
  CharactersManager(const CharactersManager&) = delete;
  CharactersManager& operator=(const CharactersManager&) = delete;
  // The manager, from its construction to its destruction; null outside.
  static CharactersManager* Instance();

  std::int32_t GetCurrentCharacterId() const { return currentCharacterId_; }
  void SetCurrentCharacterId(std::int32_t id) { currentCharacterId_ = id; }

  // The roster name of an id ("Vexil" … "Torvek"); the empty text for any other id.
  static kiv::String GetCharacterName(std::int32_t id);
  // The definition of a character: the entity of its roster name in the loaded project's list
  // "lMainCharacters"; null when the list or the entry is missing or of another class.
  static CharacterDef* GetCharacterDef(std::int32_t id);

 private:
  std::int32_t currentCharacterId_ = 0;
};
