/*
 * Presents one character using text and pictures looked up by its internal name. Each enter pushes
 * the result track, but the scene is built just once, so a pop-up that returns after being covered
 * keeps its widgets. Button connections are renewed on every activation. OK, the main button and
 * the back key all end in the base's Close, which raises the closed signal without writing an
 * answer.
 */
#include "GameStates/PopUps/GS_PopUpCharacterReveal.h"

#include "Entities/GlobalParams.h"
#include "GUI/HUD/HudText.h"
#include "GameLevel/LevelDefinition.h"
#include "GameStates/WidgetFind.h"
#include "PreRender/PreRenderIcon.h"
#include "PreRender/PreRenderManager.h"
#include "Sound/MusicChannel.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "core/Log.h"
#include "text/SafeFormat.h"

GS_PopUpCharacterReveal::GS_PopUpCharacterReveal(std::int32_t character)
    : GS_PopUp(kPopUpKind, 0, true), characterId(character) {
  sceneName = kScene;
}

kiv::String GS_PopUpCharacterReveal::CharacterName(std::int32_t id) {
  // Checked before the cast to an unsigned index, which would turn -1 into a huge number.
  if (id < 0 || id >= static_cast<std::int32_t>(kCharacterNames.size())) return kiv::String();
  return kiv::String(kCharacterNames[static_cast<std::size_t>(id)]);
}

void GS_PopUpCharacterReveal::OnEnter(std::int32_t covered) {
  GS_PopUp::OnEnter(covered);
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpCharacterReveal] character %d revealed", characterId);
  track_ = GlobalSoundParams::SoundName("resultScreen");
  if (!track_.IsEmpty())
    if (MusicChannel* music = MusicChannel::Instance()) music->PushTrack(track_, true, 0.0f);
  // Guards the build on later enters, while the track above is pushed again because OnExit took it
  // off.
  if (!Scene()) {
    LoadScene(kiv::String(kScene));
    Build();
  }
}

void GS_PopUpCharacterReveal::Build() {
  GS_PopUp::BuildUi();
  const WidgetContainer* scene = Scene().get();
  okButton = FindAs<ButtonContainer>(scene, "btn_ok");
  messageLabel = FindAs<LabelWidget>(scene, "txt_message");
  // For the name "Vexil" the key below becomes "STR_CHAR_NAME_VEXIL". An id outside the table
  // gives an empty name and the bare prefix as key.
  const kiv::String name = CharacterName(characterId);
  if (messageLabel) {
    // Both texts come from the text files: the checked formatter fills the one with the other.
    const kiv::String nameKey = kiv::SafeFormat("STR_CHAR_NAME_%s", name.CStr()).ToUpper();
    messageLabel->SetText(hud_text::Format("STR_CHAR_REVEAL_MESSAGE", hud_text::Lookup(nameKey.CStr()).CStr()));
  }
  // The character names its picture; without one the images keep what the layout gave them.
  const PreRenderManager* pictures = PreRenderManager::Instance();
  const PreRenderIcon icon = pictures ? pictures->Find(name, kiv::String()) : PreRenderIcon();
  const auto picture = FindAs<TextureWidget>(scene, "prr_character");
  const auto fade = FindAs<TextureWidget>(scene, "prr_character_fade");
  if (!icon.IsEmpty()) {
    PreRenderIcon::ApplyToImage(icon, picture.get());
    PreRenderIcon::ApplyToImage(icon, fade.get());
  }
  // Applied outside the icon check, so the fade image is black even when no picture was found.
  if (fade) fade->vertexColour = kSilhouetteColour;
}

void GS_PopUpCharacterReveal::OnExit() {
  // The base keeps the pop-up's presence for the screen group (a reveal covered by a higher pop-up
  // comes back once that one has gone).
  GS_PopUp::OnExit();
  MusicChannel* music = MusicChannel::Instance();
  if (!music || track_.IsEmpty()) return;
  // Another track may have taken over since the enter; stopping without this comparison would cut
  // that one off.
  if (music->GetCurrentTrack() == track_) music->Stop(0.0f);
}

void GS_PopUpCharacterReveal::OnActivate(std::int32_t uncovered) {
  GS_PopUp::OnActivate(uncovered);
  ConnectClick(okButton, [this] { OnOk(); });
}

void GS_PopUpCharacterReveal::OnOk() {
  // Keeps a second click from playing the sound again; Close alone would just suppress the
  // repeated signal.
  if (Closed()) return;
  PlaySound(kiv::String("sfx_ui_select"));
  Close();
}

void GS_PopUpCharacterReveal::OnBack() { Close(); }

bool GS_PopUpCharacterReveal::PressMainButton() {
  // Returning false reports that the press did nothing, as the pop-up is already answered.
  if (Closed()) return false;
  OnOk();
  return true;
}
