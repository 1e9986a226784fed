#include "GO/GameOptions/GameOptions.h"

#include <json/json.h>

#include <exception>
#include <memory>
#include <utility>

namespace {
GameOptions* g_instance = nullptr;
}  // namespace

GameOptions::GameOptions() : specs_(std::make_unique<CDeviceSpecs>()) { g_instance = this; }

GameOptions::~GameOptions() {
  if (g_instance == this) g_instance = nullptr;
}

GameOptions* GameOptions::Instance() { return g_instance; }

void GameOptions::SetDeviceSpecs(std::unique_ptr<CDeviceSpecs> specs) {
  if (specs) specs_ = std::move(specs);
}

bool GameOptions::Initialize(const std::string& clientId, const std::string& profileText) {
  clientId_ = clientId;
  profileText_ = profileText;
  if (profileText.empty()) return true;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  try {
    return reader->parse(profileText.data(), profileText.data() + profileText.size(), &root, &errors);
  } catch (const std::exception&) {
    // The reader throws past its nesting limit; such a text is as unreadable as a broken one.
    return false;
  }
}

std::vector<float> GameOptions::GetList(const std::string& name) const {
  const auto found = lists_.find(name);
  return found == lists_.end() ? std::vector<float>() : found->second;
}
