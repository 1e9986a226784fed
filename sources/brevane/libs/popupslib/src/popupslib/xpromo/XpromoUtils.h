#pragma once
// The promoted-game records the maker's games share in the keychain store: the installed-games list
// ("xpromo_installed": ";" and a game code per addition) and one install note per promoted game
// ("xpromo_msg_" + code). Nothing is cached: every call reads or writes the store; failures of the
// store look like missing records.
#include <set>
#include <string>

class XpromoUtils {
 public:
  static constexpr const char* kInstalledKey = "xpromo_installed";
  static constexpr const char* kMessagePrefix = "xpromo_msg_";

  XpromoUtils() = default;
  virtual ~XpromoUtils() = default;

  // The list split at every ";": an empty text at the start or between separators is the empty
  // code, one after a final separator is not.
  virtual std::set<std::string> GetInstalledGames();
  virtual void AddInstalledGame(const std::string& code);
  // Writes the remaining codes, each followed by ";", without the last character.
  virtual void RemoveInstalledGame(const std::string& code);
  // The note of the code; empty when there is none.
  virtual std::string GetInstallMessage(const std::string& code);
  virtual void SetInstallMessage(const std::string& note, const std::string& code);
  virtual void DeleteInstallMessage(const std::string& code);
  bool IsInstalled(const std::string& code);
};
