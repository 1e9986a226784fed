#pragma once
// GS_PopUpMessage: the message pop-up (scene "popups/generic_message" unless the descriptor names
// another): a caption, a message, one button "btn_accept" (by default "$STR_CAPITAL_OK", with an
// optional second label such as a price) and an optional picture in place of the scene's
// "mov_image". The button, the back key and (when enabled) a tap beside the pop-up accept: the
// answer slot gets 1, the closed signal is raised and the pop-up closes.
#include <cstdint>
#include <memory>

#include "GameStates/PopUps/GS_PopUpText.h"

class Widget;

struct PopUpMessageDesc {
  static constexpr const char* kScene = "popups/generic_message";
  static constexpr const char* kOkLabel = "$STR_CAPITAL_OK";
  static constexpr const char* kClickSound = "sfx_ui_select";

  // The plain message, animated unless told otherwise.
  explicit PopUpMessageDesc(bool animated = true);
  PopUpMessageDesc(kiv::String caption, kiv::String message, bool animated = true);
  // A message in another scene.
  static PopUpMessageDesc WithScene(kiv::String scene, bool animated);
  static PopUpMessageDesc WithText(kiv::String scene, kiv::String caption, kiv::String message, bool animated);
  static PopUpMessageDesc Extended(kiv::String scene, kiv::String caption, kiv::String message, kiv::String secondLabel,
                                   kiv::String extraText, bool animated);
  // An error message; the button label replaces "$STR_CAPITAL_OK" only when it is not empty.
  static PopUpMessageDesc ForError(kiv::String caption, kiv::String message, bool animated,
                                   const kiv::String& buttonLabel);

  kiv::String buttonLabel = kiv::String(kOkLabel);
  kiv::String clickSound = kiv::String(kClickSound);
  kiv::String secondLabel;
  // Carried for the pop-ups that show it; the message pop-up does not.
  kiv::String extraText;
  std::shared_ptr<Widget> picture;
  PopUpTextDesc text;
};

class ButtonContainer;

class GS_PopUpMessage : public GS_PopUpText {
 public:
  // answer: the opener's slot (may be null), set to 0 now.
  GS_PopUpMessage(const PopUpMessageDesc& desc, std::shared_ptr<std::int32_t> answer, std::int32_t kind);

  // The text widgets, the picture and the accept button with its labels.
  void BuildUi() override;
  // Connects the accept button's click.
  void OnActivate(std::int32_t uncovered) override;
  // Accepts.
  void OnBack() override;
  // The click sound, answer 1, the closed signal, the close.
  virtual void OnAccept();
  // The accept button, while there is one and the pop-up has not answered.
  bool PressMainButton() override;

  const kiv::String& ButtonLabel() const { return buttonLabel_; }
  const kiv::String& SecondLabel() const { return secondLabel_; }
  const std::shared_ptr<ButtonContainer>& AcceptButton() const { return acceptButton_; }

 protected:
  std::shared_ptr<ButtonContainer> acceptButton_;
  kiv::String buttonLabel_;
  kiv::String clickSound_;
  kiv::String secondLabel_;
  kiv::String extraText_;
  std::shared_ptr<Widget> picture_;
};

// The not-enough-space message (kind 0): its retry button and the back key look at the free space
// of the documents file system again. More than 10 MiB free: it accepts and raises the space-freed
// signal; otherwise it closes and a new one, sharing the signal, opens in its place (priority 0).
// A tap beside it does nothing.
class GS_PopUpNotEnoughSpace : public GS_PopUpMessage {
 public:
  static constexpr std::int32_t kKind = 0;
  static constexpr std::uint64_t kMinFreeSpace = 10485760;
  static constexpr std::int32_t kRetryPriority = 0;
  using SpaceFreedSignal = kiv::Signal<>;

  // freed: the signal of an earlier message to go on raising (null: a new one).
  explicit GS_PopUpNotEnoughSpace(std::shared_ptr<SpaceFreedSignal> freed = nullptr);
  void OnAccept() override;

  const std::shared_ptr<SpaceFreedSignal>& SpaceFreed() const { return spaceFreed_; }

 private:
  std::shared_ptr<SpaceFreedSignal> spaceFreed_;
};

// The not-enough-currency message (kind 26): the localized "STR_POPUP_NOT_ENOUGH_CURRENCY_COUNT_BODY"
// filled with the currency's name (a text key or a text) under "$STR_POPUP_NOT_ENOUGH_CURRENCY_TITLE".
// It tells the tracking hub of its screen (kTrackingScreen) when it is entered, activated and left.
class GS_PopUpNotEnoughCurrency : public GS_PopUpMessage {
 public:
  static constexpr std::int32_t kKind = 26;
  static constexpr std::int32_t kTrackingScreen = 5;
  explicit GS_PopUpNotEnoughCurrency(const kiv::String& currencyName);
  void OnEnter(std::int32_t covered) override;
  void OnExit() override;
  void OnActivate(std::int32_t uncovered) override;
  // The body for a currency name, through the checked formatter.
  static kiv::String Body(const kiv::String& currencyName);
};
