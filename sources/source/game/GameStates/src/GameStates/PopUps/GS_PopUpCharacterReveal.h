#pragma once
// GS_PopUpCharacterReveal: the pop-up that presents a character the player has just obtained (kind
// 33, scene "popups/character_reveal", barrier flags 0, animated). Its first enter builds the scene:
// the message "STR_CHAR_REVEAL_MESSAGE" filled with the character's upper-case name key's text,
// and the character's pre-rendered picture on "prr_character" and on "prr_character_fade", which
// is tinted opaque black so the scene's reveal animation starts from a silhouette. The result
// screen's music (the track the scene's "resultScreen" sound parameter names) plays over the
// current track while it is up and comes off again when it leaves, unless another track replaced
// it meanwhile. OK and the back key answer and close.
#include <cstdint>
#include <memory>

#include "GameStates/PopUps/GS_PopUp.h"
#include "core/KivString.h"

class ButtonContainer;
class LabelWidget;

class GS_PopUpCharacterReveal : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 33;
  static constexpr const char* kScene = "popups/character_reveal";
  // The silhouette's tint, 0xAARRGGBB.
  static constexpr std::uint32_t kSilhouetteColour = 0xff000000u;

  explicit GS_PopUpCharacterReveal(std::int32_t characterId);

  // The open sound, the result music pushed, the scene built on the first enter.
  void OnEnter(std::int32_t covered) override;
  // The base's exit, then the result music popped while it is still the current track.
  void OnExit() override;
  // Connects OK.
  void OnActivate(std::int32_t uncovered) override;
  // As OK, without its sound.
  void OnBack() override;
  void OnOk();
  // Enter, space and up: OK.
  bool PressMainButton() override;

  // The character's internal name ("Vexil" ... "Torvek"); empty outside 0-8.
  static kiv::String CharacterName(std::int32_t characterId);

  std::int32_t characterId;
  std::shared_ptr<ButtonContainer> okButton;
  std::shared_ptr<LabelWidget> messageLabel;

 private:
  void Build();
  // The track pushed on enter (empty for "none").
  kiv::String track_;
};
