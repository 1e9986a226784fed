/*
 * Settles the language on entry and leaves again unless the player has to choose. OnEnter tries
 * the saved locale, falls back to MapDeviceLanguage, then applies and saves the normalised result
 * before it decides between Close and the language pop-up. The saved record therefore already
 * holds this result while the pop-up is open. The direct path, the pop-up's closed signal and the
 * case without a pop-up queue all end in Close, whose flag keeps the closed signal from firing
 * twice.
 */
#include "GameStates/GS_LanguageSelectionScreen.h"
#include "Profile/AppTrackingManager.h"

#include <cctype>
#include <string>

#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/GS_PopUpLanguage.h"
#include "Online/CrmConfigMgr.h"
#include "Online/SettingsStore.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "ios/GameBridge.h"
#include "ios/PlatformQueries.h"
#include "text/LocalizationManager.h"

namespace {
// The settings record of the chosen language (its locale file name).
const kiv::String kLocalizationKey("Localization");

// Whether the code begins with the prefix, ASCII case ignored.
bool StartsWith(std::string_view code, std::string_view prefix) {
  // The size test keeps code[i] inside the view in the loop below. The casts there are needed
  // because std::tolower is undefined for negative char values.
  if (code.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(code[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}
}  // namespace

GS_LanguageSelectionScreen::GS_LanguageSelectionScreen() : GameState(kStateId) {}

GS_LanguageSelectionScreen::~GS_LanguageSelectionScreen() = default;

bool GS_LanguageSelectionScreen::IsSupported(const kiv::Locale& locale) {
  static constexpr const char kSupported[][3] = {"ar", "de", "en", "es", "fr", "it", "ko", "la",
                                                 "pl", "pt", "ru", "th", "tr", "vi", "zh"};
  for (const char(&code)[3] : kSupported)
    if (locale.language == kiv::Locale::Pack2(code)) return true;
  return false;
}

kiv::Locale GS_LanguageSelectionScreen::MapDeviceLanguage(std::string_view code) {
  using kiv::Locale;
  const auto plain = [](const char(&language)[3]) {
    return Locale(Locale::Pack2(language), Locale::kUnsetScript, Locale::kUnsetRegion);
  };
  static constexpr const char kSame[][3] = {"en", "fr", "de"};
  for (const char(&language)[3] : kSame)
    if (StartsWith(code, language)) return plain(language);
  if (StartsWith(code, "es")) {
    // "es", "es-ES" and "es_ES" give "es"; any longer code, such as "es-MX", gives "la".
    const bool spain = StartsWith(code, "es_ES") || StartsWith(code, "es-ES") || code.size() == 2;
    return spain ? plain("es") : plain("la");
  }
  static constexpr const char kOthers[][3] = {"it", "pt", "ru", "tr", "ar", "th", "vi", "pl"};
  for (const char(&language)[3] : kOthers)
    if (StartsWith(code, language)) return plain(language);
  // IsSupported refuses "id", so unless Normalized changes it OnEnter goes on to the pop-up. A
  // bare "id" code matches nothing here and ends as the unset locale.
  if (StartsWith(code, "in_ID") || StartsWith(code, "in-ID")) return plain("id");
  if (StartsWith(code, "ko")) return plain("ko");
  if (StartsWith(code, "zh")) {
    Locale chinese = plain("zh");
    // "zh-Hant-TW" gets the script; "zh-TW" stays plain "zh", as only this prefix is looked for.
    if (StartsWith(code, "zh-Hant")) chinese.script = Locale::Pack4("hant");
    return chinese;
  }
  return Locale();
}

void GS_LanguageSelectionScreen::OnEnter(std::int32_t) {
  KIV_LOG(kiv::kLogInfo, "[GS_LanguageSelectionScreen] the language is chosen");
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenEnter.Emit(kTrackingScreen);
  // Guards the scene only: a second entry keeps the loaded splash but settles the language again.
  if (!entered_) {
    entered_ = true;
    if (root_.LoadScene(kSplashScene)) {
      if (const auto* container = kiv::Cast<WidgetContainer>(root_.Scene().get()))
        if (const std::shared_ptr<Widget> line = container->FindDescendant(kiv::String("mc2"))) line->SetVisible(false);
    }
  }
  KIV_LOG(kiv::kLogInfo, "[LanguageSelection]");
  SettingsStore* settings = SettingsStore::Instance();
  kiv::String saved;
  if (settings) {
    const RecordDB::Record& record = settings->Settings().Find(kLocalizationKey);
    if (record.type == RecordDB::kString) saved = kiv::String(std::string_view(record.text));
  }
  // A missing record, or one that is not a string, gives the unset locale, which leads to the
  // device's language below.
  kiv::Locale locale = saved.IsEmpty() ? kiv::Locale() : kiv::Locale::Parse(saved);
  KIV_LOG(kiv::kLogInfo, "[LanguageSelection] saved lang = %d", locale.language);
  if (IsSupported(locale)) {
    chosen = locale;
  } else {
    KIV_LOG(kiv::kLogInfo, "[LanguageSelection] language: not supported");
    const std::string code = GameBridge::GetPreferredLanguage();
    KIV_LOG(kiv::kLogInfo, "language: isoCode = %s", code.c_str());
    chosen = MapDeviceLanguage(code);
  }
  chosen = chosen.Normalized();
  if (kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance()) {
    texts->SetLocale(chosen, true, false);
    // No separator is added, so the directory has to end with one for the files to lie inside it.
    texts->Table().LoadAllLocales(kiv::String((std::string(ios::GetCachesDirectory()) + "strings_update_").c_str()));
  }
  if (CrmConfigMgr* config = CrmConfigMgr::Instance()) config->SetLanguage(std::string(chosen.ShortCode().View()));
  const kiv::String fileName = chosen.FileName();
  KIV_LOG(kiv::kLogInfo, "[LanguageSelection] language: auto detect language returned = '%s'", fileName.CStr());
  if (settings) {
    // Stored as the file name because Locale::Parse reads this text back at the next start.
    settings->Settings().Set(kLocalizationKey, RecordDB::Record::String(std::string(fileName.View())));
    settings->SaveSettings();
  } else {
    KIV_LOG(kiv::kLogWarning, "[LanguageSelection] no settings store: the language is not saved");
  }
  // Tested on the normalised result; the earlier test saw only the saved locale.
  if (IsSupported(chosen)) {
    Close();
    return;
  }
  // The closed signal is connected before the pop-up is queued, so its closing cannot be missed.
  popUp_ = std::make_shared<GS_PopUpLanguage>();
  // The connection ends with this screen.
  connections_ += popUp_->closedSignal.Connect([this](const std::shared_ptr<GS_PopUp>&) { Close(); });
  // With neither queue nothing would show the pop-up and its signal would not come, so the last
  // branch closes the screen itself.
  if (PopUpGate* gate = PopUpGate::Instance()) {
    gate->AddPopUp(popUp_, kPopUpPriority, kPopUpLayer);
  } else if (ScreenGroup* group = ScreenGroup::Instance()) {
    group->AddScreen(popUp_, kPopUpPriority, kPopUpLayer);
  } else {
    KIV_LOG(kiv::kLogWarning, "[LanguageSelection] no pop-up queue: the language stays");
    Close();
  }
}

void GS_LanguageSelectionScreen::OnExit() {
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenLeave.Emit(kTrackingScreen);
  GameState::OnExit();
}

void GS_LanguageSelectionScreen::OnActivate(std::int32_t uncovered) {
  GameState::OnActivate(uncovered);
  root_.Show();
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenActivate.Emit(kTrackingScreen);
}

void GS_LanguageSelectionScreen::OnDeactivate() {
  GameState::OnDeactivate();
  root_.Hide();
}

void GS_LanguageSelectionScreen::Close() {
  if (closed_) return;
  // Set before the signal fires, so a listener that calls Close again returns at once.
  closed_ = true;
  closedSignal.Emit();
  RequestClose();
}
