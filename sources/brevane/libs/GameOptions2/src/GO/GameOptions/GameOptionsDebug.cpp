#include "GO/GameOptions/GameOptionsDebug.h"

#include <json/json.h>

#include <atomic>
#include <exception>
#include <filesystem>
#include <memory>

#include "GO/GameOptions/DebugServer.h"
#include "GO/GameOptions/GameOptionsUtils.h"
#include "core/PlatformConfig.h"
#include "text/Json.h"

namespace {
std::unique_ptr<GameOptionsDebug> g_debugOwner;
std::atomic<GameOptionsDebug*> g_debug{nullptr};

// A settings text as JSON: comments refused, the nesting limit kept; false for anything else,
// without a message (a tester's file that does not read leaves the debug mode off).
bool ParseQuietly(const std::string& text, Json::Value& root) {
  if (kiv::json::RefusesNesting(text, "A debug settings file")) return false;
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
  } catch (const std::exception&) {
    return false;
  }
}

// Whether the path lies in the folder (or is it), compared after lexical normalisation.
bool Inside(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  const std::filesystem::path p = std::filesystem::path(path).lexically_normal();
  const std::filesystem::path f = std::filesystem::path(folder).lexically_normal();
  if (!p.is_absolute()) return false;
  const std::filesystem::path relative = p.lexically_relative(f);
  if (relative.empty()) return false;
  const auto first = relative.begin();
  return *first != "..";
}

}  // namespace

GameOptionsDebug::GameOptionsDebug() = default;

GameOptionsDebug::~GameOptionsDebug() {
  GameOptionsDebug* self = this;
  g_debug.compare_exchange_strong(self, nullptr);
}

GameOptionsDebug& GameOptionsDebug::CreateOnce() {
  if (!g_debugOwner) {
    g_debugOwner = std::make_unique<GameOptionsDebug>();
    g_debug.store(g_debugOwner.get());
  }
  return *g_debugOwner;
}

GameOptionsDebug* GameOptionsDebug::Instance() { return g_debug.load(); }

void GameOptionsDebug::Reset() {
  g_debug.store(nullptr);
  g_debugOwner.reset();
}

bool GameOptionsDebug::IsEnabled(const std::string& flag) {
  const GameOptionsDebug* debug = Instance();
  if (!debug) return false;
  const auto& bools = debug->debugTable_.Bools();
  const auto found = bools.find(flag);
  return found != bools.end() && found->second;
}

std::string GameOptionsDebug::Init(const std::string& clientId) {
  const std::string& host = kiv::PlatformConfig::Instance().gameOptionsServiceHost;
  endpointHost_ = host;
  debugTable_.SetText("server_host", host);
  LoadSettings(clientId);
  // A start that runs again after a failed one keeps the server it opened.
  if (IsEnabled("enable_realtime_server") && !server_) {
    server_ = std::make_unique<GameOptions::DebugServer>(kiv::PlatformConfig::Instance().gameOptionsDebugPort);
  }
  return TakeDebugJson();
}

void GameOptionsDebug::LoadSettings(const std::string& clientId) {
  debugFolder_ = GameOptions::GetCheatsPath() + "/" + clientId.substr(0, clientId.find(':')) + "/";
  LoadSettingsText(GameOptions::File::Read(debugFolder_ + kSettingsFile));
}

void GameOptionsDebug::LoadSettingsText(const std::string& text) {
  Json::Value root;
  if (text.empty() || !ParseQuietly(text, root) || !root.isObject()) return;
  for (auto section = root.begin(); section != root.end(); ++section) {
    if (!section->isObject()) continue;
    OptionTable& table = section.name() == "override_specs" ? specOverrides_ : debugTable_;
    for (auto member = section->begin(); member != section->end(); ++member) {
      if (!GameOptions::AddEffect(table, member.name(), *member)) continue;
      if (member->isBool()) {
        GameOptions::Log("[Debug] Debug option status: %s %i", member.name().c_str(), member->asBool() ? 1 : 0);
      }
    }
  }
}

std::string GameOptionsDebug::TakeDebugJson() {
  const std::string path = debugFolder_ + kDebugJsonFile;
  if (!GameOptions::File::Exists(path)) return std::string();
  debugTable_.SetBool("have_debug_json", true);
  std::string text = GameOptions::File::Read(path);
  GameOptions::File::Delete(path);
  return text;
}

void GameOptionsDebug::SetSpec(CDeviceSpecs& specs, const std::string& key, const SpecValue& value) {
  specs.SetEntry(key, value);
}

void GameOptionsDebug::ApplySpecOverrides(CDeviceSpecs& specs) const {
  for (const auto& [key, value] : specOverrides_.Ints()) SetSpec(specs, key, SpecValue::FromInt(value));
  for (const auto& [key, value] : specOverrides_.Texts()) {
    // The user folder's files are deleted and written: it stays in the documents folder.
    if (key == "USER_FOLDER" && !Inside(value, GameOptions::GetCheatsPath())) {
      GameOptions::LogError("[Debug] Spec override refused, outside the documents folder: %s", value.c_str());
      continue;
    }
    SetSpec(specs, key, SpecValue::FromText(value));
  }
}
