/*
 * Offers a newer game version as a confirmation and leads to the store page once the device has
 * the connection the update asks for. The constructor settles the texts before the update's
 * widgets are looked up: the built-in ones first, then the online override if it is complete.
 * BuildUi copies them into the scene and hands the widgets it found to a GameUpdateLayout, which
 * remembers their original stretch factors so that the need-connection notice can be hidden and
 * brought back. OnAccept reads the visibility of that notice as its state, so no separate flag has
 * to be kept in step.
 */
#include "GameStates/PopUps/GS_PopUpGameUpdate.h"

#include <utility>

#include <json/value.h>

#include "GameStates/GS_TopBar.h"
#include "GameStates/PopUps/TrackScreenChange.h"
#include "GameStates/WidgetFind.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "promotion/InGameBrowser.h"
#include "text/LocalizationManager.h"
#include "text/Locale.h"
#include "vtwebtools/Json.h"

namespace {

const char* YesNo(bool value) { return value ? "true" : "false"; }

kiv::String Localized(const char* key) {
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  return texts ? texts->Table().Lookup(key) : kiv::String(key);
}

PopUpConfirmationDesc MakeDesc(bool isMandatory) {
  PopUpConfirmationDesc desc = PopUpConfirmationDesc::InitTitled(
      kiv::String(isMandatory ? "popups/nvs_upgrade" : "popups/nvs_optional"), kiv::String("$STR_UPDATE_TITLE"),
      kiv::String(isMandatory ? "$STR_UPDATE_MSG_REQUIRED" : "$STR_UPDATE_MSG_OPTIONAL"), true);
  desc.message.buttonLabel = kiv::String("$STR_UPDATE");
  desc.noLabel = kiv::String("$STR_CAPITAL_NOT_NOW");
  desc.hasNoButton = !isMandatory;
  return desc;
}

// Callers pass a stretch of 0 when hiding, so the widget gives up its share of the room along with
// its visibility. A null widget is skipped, which lets a scene lack some of the parts.
void Place(const std::shared_ptr<Widget>& widget, bool shown, float stretch) {
  if (!widget) return;
  widget->SetEnabled(shown);
  widget->SetVisible(shown);
  widget->SetStretchFactor(stretch);
}

float StretchOf(const std::shared_ptr<Widget>& widget) { return widget ? widget->GetStretchFactor() : 0.0f; }

}  // namespace

// The stretch factors are read from widgets_, not from the parameter, which has been moved from by
// then; this relies on widgets_ being declared before the other fields. A missing widget counts as
// stretch 0, a missing label as empty text.
GameUpdateLayout::GameUpdateLayout(Widgets widgets)
    : widgets_(std::move(widgets)),
      upgradeLeftStretch_(StretchOf(widgets_.upgradeLeft)),
      upgradeRightStretch_(StretchOf(widgets_.upgradeRight)),
      noticeStretch_(StretchOf(widgets_.notice)),
      noticeTextStretch_(StretchOf(widgets_.noticeText)),
      noticeText_(widgets_.noticeText ? widgets_.noticeText->GetText() : kiv::String()) {}

void GameUpdateLayout::SetConnectionNotice(std::int32_t show) {
  const bool shown = show != 0;
  if (widgets_.optionsButton) {
    widgets_.optionsButton->SetEnabled(false);
    widgets_.optionsButton->SetVisible(false);
  }
  // Hiding overwrites the stretch and the text in the widgets themselves, so showing again must
  // take both from the copies made in the constructor.
  Place(widgets_.noticeText, shown, shown ? noticeTextStretch_ : 0.0f);
  if (widgets_.noticeText) widgets_.noticeText->SetText(shown ? noticeText_ : kiv::String());
  Place(widgets_.notice, shown, shown ? noticeStretch_ : 0.0f);
  if (shown && widgets_.notice) {
    // Jumps to the end of the sequence and holds it there, so the notice stands in its final state
    // until OnAccept plays it.
    widgets_.notice->SetElapsed(widgets_.notice->GetDuration());
    widgets_.notice->SetPaused(true);
  }
  Place(widgets_.options, false, 0.0f);
  Place(widgets_.beforeOptions, false, 0.0f);
  if (widgets_.upgradeLeft) widgets_.upgradeLeft->SetStretchFactor(upgradeLeftStretch_);
  if (widgets_.upgradeRight) widgets_.upgradeRight->SetStretchFactor(upgradeRightStretch_);
}

GS_PopUpGameUpdate::GS_PopUpGameUpdate(bool isVantorelStore, kiv::String onlineTexts, kiv::String downloadLink,
                                       bool isMandatory, bool needWifi)
    : GS_PopUpConfirmation(MakeDesc(isMandatory), nullptr, kKind),
      isVantorelStore(isVantorelStore),
      downloadLink(std::move(downloadLink)),
      isMandatory(isMandatory),
      needWifi(needWifi),
      needConnectionText_(Localized(needWifi ? "STR_MENU_NVS_NEED_CONNECTION_WIFI" : "STR_MENU_NVS_NEED_CONNECTION")) {
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpGameUpdate] m_isVantorelStore: %s", YesNo(isVantorelStore));
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpGameUpdate] isMandatory %s", YesNo(isMandatory));
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpGameUpdate] needWifi %s", YesNo(needWifi));
  // The parameter of the same name was moved from in the initializer list; only the member still
  // holds the link.
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpGameUpdate] downLoadLink %s", this->downloadLink.CStr());
  TrackScreenChange(kScreenBelow, OwnScreen());

  // The override is all or nothing: with any other count of pieces the built-in texts set above
  // stay, so the languages never mix within one pop-up.
  if (!onlineTexts.IsEmpty()) {
    const std::vector<kiv::String> pieces = OverridePieces(onlineTexts.View(), OverrideLanguageKey());
    if (pieces.size() == kOverridePieces) {
      caption_ = pieces[0];
      // Both connection texts travel in the online text; needWifi takes piece 1, otherwise piece 2
      // is used and the other is dropped.
      needConnectionText_ = pieces[needWifi ? 1 : 2];
      message_ = pieces[3];
      noLabel_ = pieces[4];
      buttonLabel_ = pieces[5];
      optionsCaption_ = pieces[6];
    }
  }
  optionsEnabled_ = true;
  closeOnBackgroundTap = false;
}

std::shared_ptr<GS_PopUpGameUpdate> GS_PopUpGameUpdate::Open(bool isVantorelStore, const kiv::String& onlineTexts,
                                                             const kiv::String& downloadLink, bool isMandatory,
                                                             bool needWifi, bool) {
  return std::make_shared<GS_PopUpGameUpdate>(isVantorelStore, onlineTexts, downloadLink, isMandatory, needWifi);
}

// Maps the current locale to a key of the online JSON. Chinese in the "hant" script with no region
// gives "zt", other Chinese locales keep "zh", "la" becomes "es", and a code such as "fr" passes
// through unchanged.
kiv::String GS_PopUpGameUpdate::OverrideLanguageKey() {
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  const kiv::Locale locale = texts ? texts->CurrentLocale() : kiv::kUnsetLocale;
  kiv::String code;
  locale.LanguageCode(code);
  if (code == kiv::String("zh")) {
    const kiv::Locale traditional(kiv::Locale::Pack2("zh"), kiv::Locale::Pack4("hant"), kiv::Locale::kUnsetRegion);
    if (locale.Normalized() == traditional) return kiv::String("zt");
  }
  if (code == kiv::String("la")) return kiv::String("es");
  return code;
}

std::vector<kiv::String> GS_PopUpGameUpdate::OverridePieces(std::string_view json, const kiv::String& language) {
  Json::Value document;
  // The object check must come first, since isMember may only be asked of an object; isMember in
  // turn keeps operator[] from adding a null member for an unknown language.
  if (vtwebtools::JsonReader::Parse(document, json) != 0 || !document.isObject()) return {};
  const std::string key(language.View());
  if (!document.isMember(key) || !document[key].isString()) return {};
  std::vector<kiv::String> pieces = kiv::StringSplit(kiv::String(std::string_view(document[key].asString())), '@');
  // Seven pieces mean six separators, so an '@' used inside one of the texts raises the count and
  // rejects the whole override.
  if (pieces.size() != kOverridePieces) return {};
  return pieces;
}

void GS_PopUpGameUpdate::BuildUi() {
  GS_PopUpConfirmation::BuildUi();
  // Without a scene layout_ stays null, a case OnAccept handles by going by the connection alone.
  if (!optionsEnabled_ || !scene_) return;
  GameUpdateLayout::Widgets parts;
  WidgetContainer* scene = scene_.get();
  parts.upgradeLeft = FindAs<Widget>(scene, "hs_upgrade_left");
  parts.upgradeRight = FindAs<Widget>(scene, "hs_upgrade_right");
  parts.beforeOptions = FindAs<Widget>(scene, "hs_before_options");
  parts.options = FindAs<Widget>(scene, "mc_options");
  parts.optionsButton = FindAs<Widget>(scene, "btn_options");
  parts.notice = FindAs<SequenceContainer>(scene, "sc_need_connection");
  parts.noticeText = FindAs<LabelWidget>(scene, "txt_need_connection");
  optionsButton_ = FindAs<ButtonContainer>(scene, "btn_options");
  SetButtonLabel(optionsButton_, optionsCaption_);
  // Has to precede the layout, whose constructor copies the label's current text as the one to
  // restore whenever the notice is shown.
  if (parts.noticeText) parts.noticeText->SetText(needConnectionText_);
  layout_ = std::make_unique<GameUpdateLayout>(std::move(parts));
  layout_->SetConnectionNotice(0);
}

void GS_PopUpGameUpdate::OnActivate(std::int32_t uncovered) {
  GS_PopUpConfirmation::OnActivate(uncovered);
  if (optionsEnabled_) ConnectClick(optionsButton_, [this] { OnOptions(); });
}

void GS_PopUpGameUpdate::OnOptions() { PlaySound(optionsSound_); }

// False as well when there is no layout or the scene has no notice widget.
bool GS_PopUpGameUpdate::NoticeShown() const {
  const GameUpdateLayout* layout = layout_.get();
  return layout && layout->Parts().notice && layout->Parts().notice->IsVisible();
}

void GS_PopUpGameUpdate::OnAccept() {
  PlaySound(kiv::String("sfx_ui_select"));
  const bool connected = GS_TopBar::Services().IsConnectionAvailable(needWifi ? kConnectionWiFi : kConnectionEither);
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpGameUpdate] OnAcceptButtonReleased CheckConnectivity: %s", YesNo(connected));
  if (layout_) {
    // Brings the notice in line with the connection first; the decision below then depends on the
    // notice. A first press offline shows it and stays here; a later press online hides it and
    // goes on to the store page.
    if (connected && NoticeShown()) layout_->SetConnectionNotice(0);
    if (!connected && !NoticeShown()) layout_->SetConnectionNotice(1);
  }
  // Without a scene there is no notice to show: the connection alone decides.
  const bool noticeShown = layout_ ? NoticeShown() : !connected;
  if (!noticeShown) {
    // Reported before the browser is asked to open, and also for builds with isVantorelStore set,
    // which skip the browser.
    TrackScreenChange(OwnScreen(), kScreenStorePage);
    if (!isVantorelStore) {
      if (InGameBrowser* browser = InGameBrowser::Instance()) browser->LaunchBrowserGameUpdate(true);
    }
    return;
  }
  // A repeated press without a connection plays the notice again.
  if (const std::shared_ptr<SequenceContainer>& notice = layout_ ? layout_->Parts().notice : nullptr) notice->Play();
}

void GS_PopUpGameUpdate::OnDecline() {
  // Keeps a second press on a closed pop-up from reporting the screen change twice.
  if (Closed()) return;
  GS_PopUpConfirmation::OnDecline();
  if (!isMandatory) TrackScreenChange(kScreenOptional, kScreenBelow);
}

void GS_PopUpGameUpdate::OnBack() {
  if (isMandatory) return;
  // Goes through OnDecline rather than closing directly, so the back key gets the same closed
  // check and tracking as the button.
  OnDecline();
}
