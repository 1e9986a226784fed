#pragma once
// OnlinePlayerData: the player's online record as others see it (display name, nick name, a first
// flag, achievement count, play time, update time), with a counter of its changes. The records live
// in one store keyed by credential text ("anonymous:…"); the online coordinator keeps the player's
// own up to date. One store, reachable process-wide while it exists.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/KivString.h"

class OnlinePlayerData {
 public:
  // Sets the nick name (an empty text: a default nick name, PlayerProfile::MakeDefaultNickName) and
  // counts a change.
  static void SetNickName(OnlinePlayerData& record, const kiv::String& text);

  kiv::String displayName;
  kiv::String nickName;
  bool firstFlag = false;
  std::int32_t achievementCount = 0;
  std::uint32_t playTime = 0;
  std::int64_t updateTime = 0;  // seconds since 1970
  std::uint32_t changeCount = 0;
};

class OnlinePlayerDataStore {
 public:
  OnlinePlayerDataStore();
  ~OnlinePlayerDataStore();
  OnlinePlayerDataStore(const OnlinePlayerDataStore&) = delete;
  OnlinePlayerDataStore& operator=(const OnlinePlayerDataStore&) = delete;
  static OnlinePlayerDataStore* Instance();

  // The record of a credential, made when missing; null for an empty credential.
  OnlinePlayerData* GetOrCreate(const std::string& credential);
  // The record of a credential, or null.
  OnlinePlayerData* Find(const std::string& credential);
  std::size_t Size() const { return records_.size(); }

 private:
  std::map<std::string, std::unique_ptr<OnlinePlayerData>> records_;
};
