#pragma once
// GS_PopUpGameUpdate: tells the player that a newer version of the game exists (a confirmation of
// kind 20, priority 44). An optional update ("popups/nvs_optional") can be put off with "not now"
// or the back key; a mandatory one ("popups/nvs_upgrade") has no such button and ignores the back
// key. Accepting opens the game's store page when a connection of the kind the update needs is
// there (Wi-Fi alone with needWifi, else Wi-Fi or the internet); otherwise a need-connection notice
// shows and the pop-up stays. The builds of the maker's own store send the tracking event and open
// nothing. The version-update manager opens it and may hand it the download link later.
//
// The texts may come from the online configuration: a JSON object keyed by the two-letter language
// of the current locale ("zt" for traditional Chinese without a region, "es" for Latin-American
// Spanish), whose text holds seven non-empty pieces separated by '@': caption, need-connection text
// with Wi-Fi, need-connection text without, message, no label, button label, options caption. Any
// other text leaves the built-in texts.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "GameStates/PopUps/GS_PopUpConfirmation.h"
#include "core/KivString.h"

class LabelWidget;
class SequenceContainer;

// The widgets of the update scene that make room for the need-connection notice, with the stretch
// factors (and the label's text) they had when the pop-up was built.
class GameUpdateLayout {
 public:
  struct Widgets {
    std::shared_ptr<Widget> upgradeLeft, upgradeRight, beforeOptions, options, optionsButton;
    std::shared_ptr<SequenceContainer> notice;
    std::shared_ptr<LabelWidget> noticeText;
  };
  explicit GameUpdateLayout(Widgets widgets);
  // Shows (1) or hides (0) the notice; the options row is always hidden.
  void SetConnectionNotice(std::int32_t show);
  const Widgets& Parts() const { return widgets_; }

 private:
  Widgets widgets_;
  float upgradeLeftStretch_ = 0, upgradeRightStretch_ = 0, noticeStretch_ = 0, noticeTextStretch_ = 0;
  kiv::String noticeText_;
};

class GS_PopUpGameUpdate : public GS_PopUpConfirmation {
 public:
  static constexpr std::int32_t kKind = 20;
  static constexpr std::int32_t kPriority = 44;
  // Screen numbers of the tracking's screen changes.
  static constexpr std::int32_t kScreenBelow = 238556;
  static constexpr std::int32_t kScreenOptional = 274647;
  static constexpr std::int32_t kScreenMandatory = 274648;
  static constexpr std::int32_t kScreenStorePage = 274649;
  static constexpr std::int32_t kConnectionWiFi = 0;
  static constexpr std::int32_t kConnectionEither = 2;
  static constexpr std::size_t kOverridePieces = 7;

  GS_PopUpGameUpdate(bool isVantorelStore, kiv::String onlineTexts, kiv::String downloadLink, bool isMandatory,
                     bool needWifi);
  // Makes the pop-up (the last flag is not used by this game).
  static std::shared_ptr<GS_PopUpGameUpdate> Open(bool isVantorelStore, const kiv::String& onlineTexts,
                                                  const kiv::String& downloadLink, bool isMandatory, bool needWifi,
                                                  bool unused);

  // The update's widgets after the confirmation's: the options caption, the notice text, the
  // layout with the notice hidden.
  void BuildUi() override;
  void OnActivate(std::int32_t uncovered) override;
  // Ignored for a mandatory update; otherwise declines.
  void OnBack() override;
  void OnAccept() override;
  void OnDecline() override;
  // The options button (hidden and disabled) only plays its sound.
  void OnOptions();

  // The language key of the online texts for the current locale.
  static kiv::String OverrideLanguageKey();
  // The seven pieces of a language's online text; empty when the JSON, the member or the count of
  // pieces does not fit.
  static std::vector<kiv::String> OverridePieces(std::string_view json, const kiv::String& language);

  std::int32_t OwnScreen() const { return isMandatory ? kScreenMandatory : kScreenOptional; }
  const kiv::String& NeedConnectionText() const { return needConnectionText_; }
  const kiv::String& OptionsCaption() const { return optionsCaption_; }
  bool NoticeShown() const;
  const GameUpdateLayout* Layout() const { return layout_.get(); }

  bool isVantorelStore = false;
  kiv::String downloadLink;
  bool isMandatory = false;
  bool needWifi = false;

 private:
  kiv::String needConnectionText_;
  kiv::String optionsCaption_ = kiv::String("$STR_MENU_NVS_OPTIONS");
  kiv::String optionsSound_ = kiv::String("sfx_ui_select");
  bool optionsEnabled_ = false;
  std::shared_ptr<ButtonContainer> optionsButton_;
  std::unique_ptr<GameUpdateLayout> layout_;
};
