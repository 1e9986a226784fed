/*
 * Carries a pop-up from its first showing to its single answer. Entering and leaving change the
 * presence value, while activating and deactivating attach the widget tree to the GUI layer and
 * make or drop the input connections. A tap, the back key or a button ends in Close or Answer,
 * which raise the closed signal at most once and then request the pop from the stack. Presence and
 * the answered flag are separate, so a pop-up can be closing without having been answered.
 */
#include "GameStates/PopUps/GS_PopUp.h"

#include <atomic>
#include <utility>

#include "GameStates/AppModeFlags.h"
#include "GameStates/PopUps/PopUpServices.h"
#include "Sound/GameSound.h"
#include "Sound/SoundMgr.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"

namespace {

class AbsentPopUpServices final : public PopUpServices {
 public:
  void PrepareForExit() override { Absent(); }
  bool RaiseExitQuestion() override {
    Absent();
    return false;
  }
  void ClearExitQuestion() override { Absent(); }
  bool ReleaseHintHold() override {
    Absent();
    return false;
  }
  void HideTutorialPopUp() override { Absent(); }

 private:
  void Absent() {
    // The exchange returns the old value, so just the first call of whichever service method logs.
    if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no pop-up service: exit and tutorial hints off");
  }
  std::atomic<bool> logged_ = false;
};

AbsentPopUpServices g_absentServices;
PopUpServices* g_services = nullptr;

}  // namespace

void PopUpServices::Install(PopUpServices* services) { g_services = services; }

PopUpServices& PopUpServices::Get() { return g_services ? *g_services : g_absentServices; }

GS_PopUp::GS_PopUp(std::int32_t popUpKind, std::uint16_t barriers, bool animated)
    : GameState(kStateId, std::string(), barriers), animated_(animated) {
  groupKind = popUpKind;
  groupState = kNotOnScreen;
}

GS_PopUp::~GS_PopUp() {
  // The sensor callbacks capture this object, so they are disconnected before the root and scene
  // are let go.
  blocker_.reset();
  connections_.DisconnectAll();
  root_.reset();
  scene_.reset();
}

bool GS_PopUp::HandleEvent(EventRecord& event) {
  if (event.type != kBackEvent) return false;
  // A handler may drop the last other holder of the pop-up.
  const ScreenPtr keep = weak_from_this().lock();
  OnBack();
  event.handled = true;
  return true;
}

void GS_PopUp::OnEnter(std::int32_t) {
  // A closing pop-up that is entered again stays closing, since just the not-on-screen value
  // changes. The sound below plays either way.
  if (groupState == kNotOnScreen) groupState = kOnScreen;
  PlaySound(kiv::String(kOpenSound));
}

void GS_PopUp::OnExit() {
  if (groupState == kOnScreen) groupState = kNotOnScreen;
}

void GS_PopUp::OnActivate(std::int32_t uncovered) {
  if (blocker_) {
    // Connected anew on each activation because OnDeactivate drops the whole list. Derived classes
    // connect their buttons after calling this base method.
    connections_.Add(blocker_->OnReleased,
                     blocker_->OnReleased->Connect([this](std::shared_ptr<SensorWidget>) { OnBackgroundTap(); }));
  }
  if (LayerManager* layers = ScreenRoot::Layers()) {
    layers->ShowLayer(kGuiLayer, true, true);
    layers->SetLayerContent(kGuiLayer, root_);
  }
  GameState::OnActivate(uncovered);
  ReportAppModeFlag(AppModeFlag::kPopUp, true);
}

void GS_PopUp::OnDeactivate() {
  if (LayerManager* layers = ScreenRoot::Layers()) layers->SetLayerContent(kGuiLayer, nullptr);
  connections_.DisconnectAll();
  ReportAppModeFlag(AppModeFlag::kPopUp, false);
  GameState::OnDeactivate();
}

void GS_PopUp::AttachScene(const std::shared_ptr<TransitionContainer>& root,
                           const std::shared_ptr<WidgetContainer>& scene) {
  if (!root || !scene) return;
  if (!animated_) {
    root->AddChild(scene);
    return;
  }
  auto sequence = std::make_shared<SequenceContainer>();
  sequence->SetSize(scene->GetSize());
  // The stop time has to pass through Start before AddSequence receives it, and the sequence takes
  // the scene's size beforehand.
  std::int32_t stopTime = 0;
  TransitionAnimator::Start(*sequence, stopTime, kSlideMs, kSlideInDirection, kSlideOutDirection, kSlideInEasing,
                            kSlideOutEasing, 1.0f);
  root->AddSequence(sequence, stopTime);
  sequence->AddChild(scene);
  root->AddChild(sequence);
}

void GS_PopUp::OnBack() { LogBackNotAllowed(); }

void GS_PopUp::OnBackgroundTap() {
  if (closeOnBackgroundTap) OnBack();
}

void GS_PopUp::RequestClose() {
  // Guards against a second pop request: Close and Answer may both arrive here, and a listener may
  // have closed the pop-up already.
  if (groupState == kClosing) return;
  groupState = kClosing;
  GameState::RequestClose();
}

void GS_PopUp::Close() {
  // Listeners may release the last other holder during Emit. This local pointer keeps the object
  // alive for the RequestClose that follows.
  const std::shared_ptr<GS_PopUp> self = Self();
  // After an earlier answer the signal is skipped. Closing this way leaves the answer slot as it
  // was, so the opener can tell it from a button's answer.
  if (!answered_) {
    answered_ = true;
    closedSignal.Emit(self);
  }
  RequestClose();
}

void GS_PopUp::Answer(std::int32_t answer) {
  if (answered_) return;
  const std::shared_ptr<GS_PopUp> self = Self();
  // Set before the signal goes out, so a listener that calls Answer or Close again cannot raise it
  // a second time. The slot is also written first, so listeners can read the answer from it.
  answered_ = true;
  if (answerSlot) *answerSlot = answer;
  closedSignal.Emit(self);
  RequestClose();
}

std::shared_ptr<GS_PopUp> GS_PopUp::Self() {
  // The casts pass null through, so a pop-up not held by a shared pointer emits null in its closed
  // signal.
  return std::static_pointer_cast<GS_PopUp>(std::static_pointer_cast<ScreenBase>(weak_from_this().lock()));
}

void GS_PopUp::BindBackgroundBlocker() {
  blocker_.reset();
  if (!scene_) return;
  const std::shared_ptr<Widget> found = scene_->FindDescendant(kiv::String(kBlockerName));
  // The kind check has to come first, as the static cast itself verifies nothing.
  if (kiv::IsKindOf<SensorWidget>(found.get())) blocker_ = std::static_pointer_cast<SensorWidget>(found);
}

void GS_PopUp::SetButtonLabel(const std::shared_ptr<ButtonContainer>& button, const kiv::String& text) {
  if (!button) return;
  // Each button state has its own visual with its own label, so all of them are set; otherwise the
  // text would change back when the state does.
  for (std::uint32_t state = 0; state < ButtonContainer::kStateCount; ++state) {
    const auto* visual = kiv::Cast<WidgetContainer>(button->GetStateChild(state).get());
    if (!visual) continue;
    const std::shared_ptr<Widget> label = visual->FindDescendant(kiv::String("txt_label"));
    if (auto* labelWidget = kiv::Cast<LabelWidget>(label.get())) labelWidget->SetText(text);
  }
}

void GS_PopUp::ConnectClick(const std::shared_ptr<ButtonContainer>& button, std::function<void()> onClick) {
  // Only the first sensor is connected. An empty function is refused here because calling one
  // later would throw.
  if (!button || button->GetSensors().empty() || !onClick) return;
  const std::shared_ptr<SensorWidget>& sensor = button->GetSensors().front();
  connections_.Add(sensor->OnReleased,
                   sensor->OnReleased->Connect([call = std::move(onClick)](std::shared_ptr<SensorWidget>) { call(); }));
}

void GS_PopUp::PlaySound(const kiv::String& name) {
  if (name.IsEmpty()) return;
  // The emitter plays on by itself; its handle is let go at once.
  if (SoundMgr* sounds = SoundMgr::Instance()) GameSound::Play(*sounds, name, nullptr, 0.0f);
}

bool IsPopUpScreenShown(std::int32_t kind) {
  const ScreenGroup* group = ScreenGroup::Instance();
  return group && group->FindScreen(kind, GS_PopUp::kPopUpLayer) != nullptr;
}
