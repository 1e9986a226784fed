#pragma once
// The remote game options' own file and user-defaults access: whole texts at full paths, and a
// few texts in the engine's user-defaults store. Texts are C strings: a read ends at the first zero
// byte. No operation reports failure but through its answer: a missing file reads as an empty text,
// a write that cannot open its file does nothing.
#include <cstdint>
#include <string>

#include "GO/GameOptions/GameOptions.h"

struct GameOptions::File {
  // Files larger than this read as empty (with a log line): no profile or report comes near it.
  static constexpr std::uint64_t kMaxReadBytes = 64u << 20;

  // The file's bytes up to the first zero byte; empty when it cannot be opened.
  static std::string Read(const std::string& path);
  // Creates or truncates the file and writes the text (up to its first zero byte). The file is
  // made private (owner read and write); a link in its place is not followed (nothing is written).
  static void Write(const std::string& path, const std::string& text);
  // Appends the text, creating the file when missing; private and not through a link, as Write.
  static void Append(const std::string& path, const std::string& text);
  // Whether the file can be opened for reading.
  static bool Exists(const std::string& path);
  static void Delete(const std::string& path);
};

struct GameOptions::UserDefaults {
  // Stores the value (up to its first zero byte) under the key.
  static void SetString(const std::string& key, const std::string& value);
  // The stored text; empty when there is none or it is empty.
  static std::string GetString(const std::string& key);
  // Removes the key when something is stored under it.
  static void Remove(const std::string& key);
};
