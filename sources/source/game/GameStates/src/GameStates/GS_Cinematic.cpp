/*
 * Animates two bars and a middle part by rewriting their stretch factors each frame. OnEnter
 * records the scene's factors and picks the starting time; Update advances the timer, turns it
 * into a fraction through BarsIn and scales the recorded factors. Close only switches the
 * direction, and Update asks for the pop once the closing time has passed.
 */
#include "GameStates/GS_Cinematic.h"

#include <algorithm>

#include "GUI/HUD/GameModeGUIBase.h"
#include "GameStates/AppModeFlags.h"
#include "GameStates/GS_Countdown.h"
#include "GameStates/TutorialHooks.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/TransitionContainer.h"

GS_Cinematic::GS_Cinematic(bool startShownFlag, bool hideBarsFlag)
    : GS_Menu(kStateId, 0), startShown(startShownFlag), hideBars(hideBarsFlag) {}

void GS_Cinematic::OnEnter(std::int32_t) {
  LoadScene(kiv::String(kScene));
  if (LayerManager* layers = Layers()) layers->SetLayerContent(kLayer, root_);
  if (scene_) {
    up = scene_->FindDescendant(kiv::String("up"));
    center = scene_->FindDescendant(kiv::String("center"));
    down = scene_->FindDescendant(kiv::String("down"));
  }
  for (Widget* bar : {up.get(), down.get()})
    if (bar) bar->SetVisible(!hideBars);
  // Recorded once, before any animation: Update multiplies these entry values, not the current
  // ones, so the scaling does not build up from frame to frame.
  upStretch = up ? up->GetStretchFactor() : 0.0f;
  centerStretch = center ? center->GetStretchFactor() : 0.0f;
  downStretch = down ? down->GetStretchFactor() : 0.0f;
  // The entry transition runs at once.
  if (root_) root_->SetReversed(false);
  // Starting at 300 makes BarsIn return 1 from the first frame; starting at 0 plays the opening.
  timer = startShown ? kAnimationMs : 0;
  closing = false;
}

void GS_Cinematic::OnActivate(std::int32_t) {
  CancelTouches();
  active = true;
  shown = true;
  BindButtons();
  Show();
  ReportAppModeFlag(AppModeFlag::kCinematic, true);
}

void GS_Cinematic::OnDeactivate() {
  CancelTouches();
  shown = false;
  active = false;
  connections.DisconnectAll();
  Hide();
  ReportAppModeFlag(AppModeFlag::kCinematic, false);
}

void GS_Cinematic::Show() {
  if (LayerManager* layers = Layers()) {
    layers->ShowLayer(kLayer, true, false);
    layers->SetLayerContent(kLayer, root_);
  }
}

void GS_Cinematic::Hide() {
  if (LayerManager* layers = Layers()) {
    layers->ShowLayer(kLayer, false, false);
    layers->SetLayerContent(kLayer, nullptr);
  }
}

// The closing curve starts from 1, however far the opening had come.
void GS_Cinematic::Close() {
  closing = true;
  timer = 0;
}

float GS_Cinematic::BarsIn() const {
  // At 75 ms t is 0.25: opening gives 1 - 0.5625 = 0.4375, closing 1 - 0.0625 = 0.9375. The cap
  // holds t at 1 when the timer runs past 300.
  const float t = std::min(static_cast<float>(timer) / static_cast<float>(kAnimationMs), 1.0f);
  return closing ? 1.0f - t * t : 1.0f - (1.0f - t) * (1.0f - t);
}

void GS_Cinematic::Update(std::uint32_t ms) {
  if (TutorialHoldsRunScreens()) return;
  GS_Menu::Update(ms);
  timer += ms;
  const float d = BarsIn();
  if (up) up->SetStretchFactor(upStretch * d);
  // With entry factors 1, 4, 1 and d = 0.75 the parts get 0.75, 4.5 and 0.75, still 6 in all.
  if (center) center->SetStretchFactor(centerStretch + (1.0f - d) * (upStretch + downStretch));
  if (down) down->SetStretchFactor(downStretch * d);
  if (timer > kAnimationMs && closing) RequestClose();
}

void GS_Cinematic::OnBack() {
  const LayerManager* layers = Layers();
  const bool tutorialShown = layers && layers->IsLayerShown(GameModeGUIBase::kTutorialLayer);
  if (TutorialHooks::Get().CurrentChapter().IsEmpty() && !tutorialShown) LogBackNotAllowed();
}
