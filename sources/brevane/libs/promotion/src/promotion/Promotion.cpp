#include <string>
#include <utility>

#include "core/Log.h"
#include "promotion/FreemiumXPL.h"
#include "promotion/InGameBrowser.h"
#include "promotion/SendInfo.h"
#include "promotion/SendInfoBridge.h"
#include "promotion/XplBridge.h"
#include "text/LocalizationManager.h"

namespace {
InGameBrowser* g_browser = nullptr;

kiv::String& PortalLanguageSlot() {
  static kiv::String language;
  return language;
}

void*& ParentViewSlot() {
  static void* view = nullptr;
  return view;
}

SendInfoBridge::Sender& SenderSlot() {
  static SendInfoBridge::Sender sender;
  return sender;
}
}  // namespace

kiv::String XplBridge::GetLanguageCode() {
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  if (!texts) return kiv::String();
  std::string code(texts->CurrentLocale().Normalized().GameLanguageCode().View());
  for (char& c : code)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (code == "LA") code = "SP";
  return kiv::String(code);
}

XplBridge& XplBridge::GetInstance() {
  static XplBridge bridge;
  return bridge;
}

void XplBridge::SetLanguage() {
  PortalLanguageSlot() = GetLanguageCode();
  GetInstance().SetLanguageNative(std::string(PortalLanguageSlot().View()).c_str());
}

const kiv::String& XplBridge::PortalLanguage() { return PortalLanguageSlot(); }

void XplBridge::Show() {
  SetLanguage();
  const InGameBrowser* browser = InGameBrowser::Instance();
  GetInstance().ShowOnView(-1, browser ? browser->GetConfig().gameVersion.c_str() : "");
}

void XplBridge::SetParentView(void* view) { ParentViewSlot() = view; }

void XplBridge::ShowOnView(int languageIndex, const char* version) {
  FreemiumXPL::SharedFreemiumXPL().ShowOnView(ParentViewSlot(), languageIndex, version ? version : "");
}

void XplBridge::SetLanguageNative(const char* code) { FreemiumXPL::SharedFreemiumXPL().SetLanguage(code ? code : ""); }

InGameBrowser::InGameBrowser() { g_browser = this; }

InGameBrowser::~InGameBrowser() {
  if (g_browser == this) g_browser = nullptr;
}

InGameBrowser* InGameBrowser::Instance() { return g_browser; }

void InGameBrowser::Init(const Config& config) {
  config_ = config;
  gameLanguage_ = config.language;
  initialised_ = true;
}

void SendInfoBridge::SendGameInfo(const kiv::String& language, const std::string& version, const std::string& gameCode,
                                  bool resumed, std::int32_t gameNumber, const std::string& baseUrl) {
  const GameInfoReport report{std::string(language.View()), version, gameCode, resumed, gameNumber, baseUrl};
  KIV_LOG(kiv::kLogInfo, "[SendInfo] game %s %s (%d) language %s resumed %d", report.gameCode.c_str(),
          report.version.c_str(), static_cast<int>(report.gameNumber), report.language.c_str(), resumed ? 1 : 0);
  if (SenderSlot()) {
    SenderSlot()(report);
    return;
  }
  SendInfo::Start(report.language, version, gameCode, resumed, gameNumber, baseUrl);
}

void SendInfoBridge::SetSender(Sender sender) { SenderSlot() = std::move(sender); }
