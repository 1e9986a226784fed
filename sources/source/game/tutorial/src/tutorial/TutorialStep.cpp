/*
 * Runs the single steps of a tutorial chapter: pop-ups, hints pointing at a team-profile button,
 * and the basic-controls mission. A step is started, updated per frame and then exited. The base
 * Update moves it from waiting to running once CanBegin allows, then to done or failed. The pop-up
 * steps also count a delay, build their widgets once and finish when their button's handler calls
 * Dismiss. They hang those widgets under the tutorial manager's root on one shared layer, shown in
 * Start and hidden in Exit, so a started pop-up step must also be exited.
 */
#include "tutorial/TutorialStep.h"

#include "GameModes/PopUpGate.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/GS_TeamProfile.h"
#include "GameStates/GS_TopBar.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/LoadingSteps.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/StartupScreens.h"
#include "Profile/MissionManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/GameSound.h"
#include "Sound/MusicChannel.h"
#include "Sound/SoundMgr.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "ios/GameBridge.h"
#include "text/SafeFormat.h"
#include "tutorial/MgrTutorial.h"

namespace {

constexpr std::uint32_t kStepLayer = 12;
constexpr std::int32_t kPopUpLayer = 2;
constexpr std::int32_t kConnectivityKind = 5;
constexpr std::int32_t kOptionsStateId = 13;
constexpr const char* kNotchedSuffix = "_iphonex";

void ShowStepLayer(bool visible, bool modal) {
  if (LayerManager* layers = ScreenRoot::Layers()) layers->ShowLayer(kStepLayer, visible, modal);
}

void AddToRoot(const std::shared_ptr<Widget>& widget) {
  MgrTutorial* tutorial = MgrTutorial::Instance();
  if (tutorial && widget) tutorial->Root()->AddChild(widget);
}

void RemoveFromRoot(const std::shared_ptr<Widget>& widget) {
  MgrTutorial* tutorial = MgrTutorial::Instance();
  if (tutorial && widget) tutorial->Root()->RemoveChild(widget);
}

void PlayUiSound(const char* name) {
  if (SoundMgr* sounds = SoundMgr::Instance()) GameSound::Play(*sounds, kiv::String(name), nullptr, 0.0f);
}

// Checks the kind before the static cast, so a widget of another kind gives null and callers can
// chain their lookups in if conditions.
template <class T>
std::shared_ptr<T> As(const std::shared_ptr<Widget>& widget) {
  return kiv::IsKindOf<T>(widget.get()) ? std::static_pointer_cast<T>(widget) : nullptr;
}

// Searches below the given container only, whereas FindGuiWidget goes through the GUI manager's
// loader.
std::shared_ptr<Widget> FindPath(const WidgetContainer* from, const kiv::String& path) {
  if (!from) return nullptr;
  return from->FindByPath(SplitWidgetPath(path));
}

// Of a plain widget and its notched-phone variant, the one the device uses; the other is hidden.
std::shared_ptr<Widget> PickForDevice(const std::shared_ptr<Widget>& plain, const std::shared_ptr<Widget>& notched) {
  // With only one of the two present nothing is hidden and the plain one is returned, even when it
  // is the missing one.
  if (!plain || !notched) return plain;
  const bool isNotched = GameBridge::IsNotchedPhone();
  (isNotched ? plain : notched)->SetVisible(false);
  return isNotched ? notched : plain;
}

// A menu screen whose entry transition has ended.
bool ScreenIsIdle(const GS_Menu& screen) {
  return screen.Root() && screen.Root()->GetState() == TransitionContainer::Shown;
}

}  // namespace

// Empty parts are dropped, so "/a//b/" gives "a" and "b", and an empty path gives no parts. The
// loop lets start equal the size, which a trailing slash causes; substr accepts that position and
// the search then ends the loop.
std::vector<kiv::String> SplitWidgetPath(const kiv::String& path) {
  std::vector<kiv::String> parts;
  const std::string_view text = path.View();
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('/', start);
    const std::string_view part = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    if (!part.empty()) parts.emplace_back(std::string(part));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// ---- TutorialStep

void TutorialStep::Update(std::uint32_t) {
  // Beginning takes an update of its own: IsDone and IsFailed are first asked on the next one,
  // after OnBegin has run.
  if (state == kWaiting) {
    if (CanBegin()) {
      state = kRunning;
      OnBegin();
    }
    return;
  }
  if (state != kRunning) return;
  // Success is tested first, so a step that is both done and failed counts as done. OnEnd runs
  // once in either case, because the state has left kRunning.
  if (IsDone()) {
    state = kDone;
  } else if (IsFailed()) {
    state = kFailed;
  } else {
    return;
  }
  OnEnd();
}

void TutorialStep::FitToDisplay(Widget& widget) {
  if (const GUIManager* gui = GUIManager::Instance()) widget.SetSize(gui->screenSize);
  widget.Update(0);
}

std::shared_ptr<Widget> TutorialStep::FindGuiWidget(const kiv::String& path) {
  GUIManager* gui = GUIManager::Instance();
  if (!gui || path.IsEmpty()) return nullptr;
  mirel::Path parsed;
  parsed.Parse(path.CStr(), static_cast<std::uint32_t>(path.Length()));
  return gui->loader.FindWidget(parsed);
}

// Listens to the button's first sensor only and keeps the connection in the step. The button is
// remembered for PressMainButton; one without sensors is neither connected nor remembered.
void TutorialStep::ConnectClick(const std::shared_ptr<ButtonContainer>& button, std::function<void()> onClick) {
  if (!button || button->GetSensors().empty()) return;
  const std::shared_ptr<SensorWidget>& sensor = button->GetSensors().front();
  connections.Add(sensor->OnReleased,
                  sensor->OnReleased->Connect([call = std::move(onClick)](std::shared_ptr<SensorWidget>) { call(); }));
  mainButton_ = button;
}

// Raises the same signal as a real tap, so the key and the finger share one handler. False means
// the step has no button to press.
bool TutorialStep::PressMainButton() {
  if (!mainButton_ || mainButton_->GetSensors().empty()) return false;
  // Answered already this frame (the chapter moves on at its next update): the key does nothing.
  if (state == kFinished) return true;
  // The copy keeps the sensor alive while its handlers run.
  const std::shared_ptr<SensorWidget> sensor = mainButton_->GetSensors().front();
  sensor->OnReleased->Raise(sensor);
  return true;
}

// ---- the pop-up steps

void TutorialPopUpStep::Update(std::uint32_t ms) {
  TutorialStep::Update(ms);
  if (shown) return;
  // The frame whose time reaches the delay builds.
  if (elapsed < showDelay) {
    // With a delay of 500 and frames of 16 ms, 31 updates reach 496 and the 32nd, at 512, goes on
    // to build. A delay of 0 skips this block and builds on the first update.
    elapsed += ms;
    if (elapsed < showDelay) return;
  }
  Build();
  shown = 1;
  KIV_LOG(kiv::kLogInfo, "[MgrTutorial] the step '%s' shows", name.CStr());
}

// The elapsed time is not cleared here; the Start of the pop-up steps below does that, so a reset
// step has to be started again for its delay to count from zero.
void TutorialPopUpStep::Reset() {
  mainButton_.reset();
  state = kWaiting;
  dismissed = 0;
  shown = 0;
}

// Sets the state directly, so the base Update no longer asks IsDone or IsFailed and OnEnd is not
// called for a dismissed step.
void TutorialPopUpStep::Dismiss() {
  dismissed = 1;
  state = kFinished;
}

StepPopup::StepPopup(kiv::String stepName, kiv::String bodyPath, kiv::String titleKey, bool isBig)
    : TutorialPopUpStep(std::move(stepName)),
      big(isBig ? 1 : 0),
      body(std::move(bodyPath)),
      title(std::move(titleKey)) {
  backCloses = 1;
}

void StepPopup::Start() {
  // The layer goes up as modal at once, before the delay has passed and the pop-up is built.
  ShowStepLayer(true, true);
  PlayUiSound("ui_menuSlideIn");
  GameBridge::SetAllowRotation(true, true);
  elapsed = 0;
}

// Fits the shared template to the screen, places the body widget in its holder and sets the title
// before adding it to the root. A missing body or title label is skipped and the rest still shows.
void StepPopup::Build() {
  const auto popUpTemplate = As<WidgetContainer>(FindGuiWidget(kiv::String(big ? kBigTemplate : kTemplate)));
  if (!popUpTemplate) return;
  FitToDisplay(*popUpTemplate);
  if (const auto bodyWidget = As<WidgetContainer>(FindGuiWidget(body)))
    if (const auto holder = As<WidgetContainer>(popUpTemplate->FindDescendant(kiv::String("body_cnt"))))
      holder->AddChild(bodyWidget);
  if (const auto label = As<LabelWidget>(popUpTemplate->FindDescendant(kiv::String("title_lbl"))))
    label->SetText(title);
  popUp = popUpTemplate;
  AddToRoot(popUp);
  // The handler captures this, so the connection must not outlive the step.
  if (const auto ok = As<ButtonContainer>(popUpTemplate->FindDescendant(kiv::String("ok_btn"))))
    ConnectClick(ok, [this] {
      Dismiss();
      PlayUiSound("ui_select");
    });
}

// Undoes Start and Build. The widget leaves the root before the pointer is dropped, since the
// removal needs it; when nothing was built the removal does nothing.
void StepPopup::Exit() {
  RemoveFromRoot(popUp);
  popUp.reset();
  ShowStepLayer(false, false);
  GameBridge::SetAllowRotation(false, true);
}

StepWinPopup::StepWinPopup(kiv::String stepName, kiv::String scenePath)
    : TutorialPopUpStep(std::move(stepName)), scene(std::move(scenePath)) {
  backCloses = 1;
}

void StepWinPopup::Start() {
  ShowStepLayer(true, true);
  elapsed = 0;
}

void StepWinPopup::Build() {
  if (const auto found = As<WidgetContainer>(FindGuiWidget(scene))) {
    FitToDisplay(*found);
    popUp = found;
    AddToRoot(popUp);
    if (const auto ok = As<ButtonContainer>(found->FindDescendant(kiv::String("btn_ok"))))
      ConnectClick(ok, [this] { Dismiss(); });
  }
  // Outside the lookup, so the result music plays even when the scene is not found.
  if (MusicChannel* music = MusicChannel::Instance()) music->Play(kiv::String("resultScreen"), 0.0f);
}

void StepWinPopup::Exit() {
  RemoveFromRoot(popUp);
  popUp.reset();
  ShowStepLayer(false, false);
  if (MusicChannel* music = MusicChannel::Instance()) music->Play(kiv::String("levelSelect"), 0.4f);
}

StepTapTeamProfileButton::StepTapTeamProfileButton(kiv::String stepName, kiv::String hintPath, kiv::String targetPath,
                                                   std::uint32_t delay)
    : TutorialPopUpStep(std::move(stepName)), hint(std::move(hintPath)), target(std::move(targetPath)) {
  showDelay = delay;
}

// With a parent, the target path is resolved inside the parent; with the other constructor it is
// resolved from the root of the screen's scene.
StepTapTeamProfileButton::StepTapTeamProfileButton(kiv::String stepName, kiv::String hintPath, kiv::String parentPath,
                                                   kiv::String targetPath, std::uint32_t delay)
    : TutorialPopUpStep(std::move(stepName)),
      hint(std::move(hintPath)),
      target(std::move(targetPath)),
      hasParent(1),
      parent(std::move(parentPath)) {
  showDelay = delay;
}

void StepTapTeamProfileButton::Start() {
  // Not modal, unlike the two pop-ups above.
  ShowStepLayer(true, false);
  elapsed = 0;
}

bool StepTapTeamProfileButton::CanBegin() {
  const GS_TeamProfile* screen = GetTopTeamProfileState();
  return screen && ScreenIsIdle(*screen);
}

void StepTapTeamProfileButton::Build() {
  GS_TeamProfile* screen = GetTopTeamProfileState();
  if (!screen) return;
  // The notched variant of the hint is used only on a notched phone that has one; otherwise the
  // plain path is looked up.
  std::shared_ptr<Widget> found = FindGuiWidget(kiv::String(std::string(hint.View()) + kNotchedSuffix));
  if (!GameBridge::IsNotchedPhone() || !found) found = FindGuiWidget(hint);
  if (found) {
    FitToDisplay(*found);
    hintWidget = found;
    AddToRoot(hintWidget);
  }
  const WidgetContainer* tree = screen->Scene().get();
  // The suffix goes on the parent when there is one: parent "bar" and target "play" give
  // "bar_iphonex" with "play" inside it, not "play_iphonex".
  const kiv::String notched(std::string(hasParent ? parent.View() : target.View()) + kNotchedSuffix);
  if (hasParent) {
    const auto chosen = As<WidgetContainer>(PickForDevice(FindPath(tree, parent), FindPath(tree, notched)));
    targetButton = As<ButtonContainer>(FindPath(chosen.get(), target));
  } else {
    targetButton = As<ButtonContainer>(PickForDevice(FindPath(tree, target), FindPath(tree, notched)));
  }
  // Without its button the hint's tap would only dismiss it: the lesson would teach nothing.
  if (!targetButton) {
    const std::string full =
        hasParent ? std::string(parent.View()) + "/" + std::string(target.View()) : std::string(target.View());
    const std::vector<kiv::String> parts = SplitWidgetPath(kiv::String(full.c_str()));
    std::size_t found = 0;
    // Lengthens the path part by part until a lookup fails, so the warning names the first part
    // that does not resolve. For "a/b/c" with only "a" present, found stops at 1 and 'b' is
    // reported.
    while (found < parts.size() && tree->FindByPath(std::vector<kiv::String>(
                                       parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(found) + 1)))
      ++found;
    KIV_LOG(kiv::kLogWarning, "[MgrTutorial] the step '%s' finds no button at '%s' (no '%s' after %zu parts)",
            name.CStr(), full.c_str(), found < parts.size() ? parts[found].CStr() : "", found);
  }
  if (const auto hintContainer = As<WidgetContainer>(hintWidget))
    if (const auto ok = As<ButtonContainer>(hintContainer->FindDescendant(kiv::String("btn_ok"))))
      ConnectClick(ok, [this] { OnTap(); });
}

void StepTapTeamProfileButton::OnTap() {
  // Dismissing comes first, so the step is already finished when the screen's own handlers run,
  // and a key press arriving from them does nothing.
  Dismiss();
  // The team-profile screen acts as if the player had pressed the pointed button.
  if (targetButton && !targetButton->GetSensors().empty()) {
    const std::shared_ptr<SensorWidget> sensor = targetButton->GetSensors().front();
    sensor->OnReleased->Raise(sensor);
  }
}

void StepTapTeamProfileButton::Exit() {
  RemoveFromRoot(hintWidget);
  hintWidget.reset();
  // Only the reference is dropped: the button belongs to the screen, while the hint was added to
  // the root by this step and had to be removed.
  targetButton.reset();
  ShowStepLayer(false, false);
}

void StepTapTeamProfileButton::Reset() {
  TutorialPopUpStep::Reset();
  // Drops the handlers of the earlier run, so that they do not remain when Build connects again.
  connections.DisconnectAll();
}

// ---- StepBasicControls

void StepBasicControls::Start() {
  if (PopUpGate* gate = PopUpGate::Instance())
    for (const std::int32_t kind : {5, 13, 19, 28, 29, 30}) gate->passIds.insert(kind);
}

void StepBasicControls::Exit() {
  // Withdraws the connectivity kind alone; the other five stay admitted when this step exits.
  if (PopUpGate* gate = PopUpGate::Instance()) gate->passIds.erase(kConnectivityKind);
}

// Waits until no pop-up is open and the top screen of layer 0 is the level select or the options
// menu with its entry transition over. A missing screen group does not block the step, but a
// missing screen manager does.
bool StepBasicControls::CanBegin() {
  const ScreenGroup* group = ScreenGroup::Instance();
  if (group && group->Count(kPopUpLayer) != 0) return false;
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return false;
  const auto& stack = screens->Layer(0).Stack();
  if (stack.empty()) return false;
  const ScreenBase* top = stack.back().get();
  // Both ids belong to menu screens.
  return (top->id == GS_LevelSelect::kStateId || top->id == kOptionsStateId) &&
         ScreenIsIdle(*static_cast<const GS_Menu*>(static_cast<const GameState*>(top)));
}

// Makes the tutorial mission current, then loads its level. The definition is looked up through
// GetCurrentMission, so the mission has to be set first.
void StepBasicControls::OnBegin() {
  MissionManager* missions = MissionManager::Instance();
  if (!missions) return;
  missions->SetCurrentMission(mission);
  const LevelDefinition* definition = missions->GetMissionDefinition(missions->GetCurrentMission());
  if (!definition) return;
  const std::int32_t location = definition->location ? definition->location->id : -1;
  // The table is read one entry past the location id: id 2 takes entry 3. An id outside 0 to 3, or
  // a definition without a location (-1), gives an empty zone.
  const char* zone = location >= 0 && location <= 3 ? LoadingJob::kZoneCodes[location + 1] : "";
  GS_TopBar::Services().StartLoad(kiv::SafeFormat("%s.bmirel", zone), GS_Loading::kLevel);
}

// The step ends when the completion pop-up is on screen, not when the load started in OnBegin is
// over.
bool StepBasicControls::IsDone() { return IsPopUpScreenShown(kCompletionKind); }
