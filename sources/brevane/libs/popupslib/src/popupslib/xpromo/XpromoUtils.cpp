/*
 * Keeps the installed-games list and the install notes as plain texts in the keychain, reading
 * through the shared store and writing through the sdkutils calls. Adding appends to the stored
 * text, while removing parses it into a set and writes the whole list back.
 */
#include "popupslib/xpromo/XpromoUtils.h"

#include "keychain/SdkKeychain.h"
#include "keychain/ShareKeychainStore.h"

std::set<std::string> XpromoUtils::GetInstalledGames() {
  const std::string list = ShareKeychainStore::Instance().GetString(kInstalledKey);
  std::set<std::string> codes;
  std::size_t from = 0;
  while (from < list.size()) {
    const std::size_t separator = list.find(';', from);
    if (separator == std::string::npos) {
      codes.insert(list.substr(from));
      break;
    }
    codes.insert(list.substr(from, separator - from));
    from = separator + 1;
  }
  return codes;
}

void XpromoUtils::AddInstalledGame(const std::string& code) {
  // On an empty list, adding "G" stores ";G", which reads back as the empty code and "G". A code
  // added twice stays twice in the text but is one entry in the set.
  const std::string list = ShareKeychainStore::Instance().GetString(kInstalledKey) + ";" + code;
  sdkutils::KeychainSet(kInstalledKey, list.c_str());
}

void XpromoUtils::RemoveInstalledGame(const std::string& code) {
  std::set<std::string> codes = GetInstalledGames();
  codes.erase(code);
  std::string list;
  // Rewriting from the set also sorts the codes and drops repeats: "b;a;b" without "a" becomes
  // "b".
  for (const std::string& kept : codes) list += kept + ";";
  if (!list.empty()) list.pop_back();
  sdkutils::KeychainSet(kInstalledKey, list.c_str());
}

std::string XpromoUtils::GetInstallMessage(const std::string& code) {
  return ShareKeychainStore::Instance().GetString((kMessagePrefix + code).c_str());
}

void XpromoUtils::SetInstallMessage(const std::string& note, const std::string& code) {
  sdkutils::KeychainSet((kMessagePrefix + code).c_str(), note.c_str());
}

void XpromoUtils::DeleteInstallMessage(const std::string& code) {
  sdkutils::KeychainDelete((kMessagePrefix + code).c_str());
}

bool XpromoUtils::IsInstalled(const std::string& code) { return GetInstalledGames().count(code) != 0; }
