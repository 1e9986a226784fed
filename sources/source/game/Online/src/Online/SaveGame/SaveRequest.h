#pragma once
// One asynchronous operation of the save-game library, owned by its worker until the callback has
// returned.
#include <json/value.h>

#include <cstdint>
#include <memory>

#include "Online/SaveGame/CloudSave.h"
#include "Online/SaveGame/SaveGameManager.h"

struct SaveGameManager::Request {
  void* userData = nullptr;
  Callback callback;
  std::int32_t kind = 0;
  // "saveFileName", "tavikKeyValue", "credentials", "CCMessage".
  Json::Value params{Json::objectValue};
  // The save to upload (kind 2) or to restore (kind 4).
  std::unique_ptr<CloudSave> save;
};
