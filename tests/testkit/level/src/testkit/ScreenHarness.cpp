/*
 * Runs the game's screens in one process and moves them only when a test asks. One clock value,
 * clockMs_, feeds the online clock and the timer's uptime; a frame moves it, refreshes the screen
 * group, updates the stack and then the GUI. Player events go straight to the stack, while clicks
 * enter through the GUI as pointer events at a widget's centre. Pointcuts, logged lines and
 * pop-ups pile up until a Take method hands them over. The constructor registers the harness and
 * its parts in static places and the destructor clears them, so one harness lives at a time.
 */
#include "testkit/ScreenHarness.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "GameLevel/LevelFrameState.h"
#include "GameStates/GameState.h"
#include "GameStates/StartupScreens.h"
#include "Input/InputManager.h"
#include "Online/CRM/PointcutsMgr.h"
#include "Online/CrmConfigMgr.h"
#include "Online/Tasks/OnlineClock.h"
#include "Online/TimerManager.h"
#include "Profile/AppTrackingManager.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/LayerStackContainer.h"
#include "WickLoader/PointerEvent.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "mirel/Path.h"
#include "stream/MemoryStream.h"
#include "testkit/SoundLayer.h"
#include "testkit/TextsWriter.h"
#include "text/LocalizationManager.h"
#include "text/TextTable.h"

namespace testkit {

namespace {
ScreenHarness* g_current = nullptr;

// Empty names are dropped, so "/top_bar//btn_back/" gives "top_bar" and "btn_back", and "/" gives
// an empty list, which Find answers with null.
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> names;
  std::stringstream in(path);
  for (std::string name; std::getline(in, name, '/');)
    if (!name.empty()) names.push_back(name);
  return names;
}
}  // namespace

ScreenHarness::ScreenHarness() {
  // Installed before the managers below are made, so a clock read during their construction
  // already gets clockMs_. The lambda holds this, which is why the destructor must take it out
  // again.
  OnlineClock::SetSource([this] { return clockMs_; });
  timer_ = std::make_unique<TimerManager>();
  // The device has been up a day when the harness starts, and stays up as the clock moves.
  timer_->uptime = [this] { return clockMs_ - kClockStartMs + 86'400'000; };
  tracking_ = std::make_unique<AppTrackingManager>();
  trackingSdk_ = vtotv3::TrackingManager::CreateSingleInstance({});
  crmConfig_ = std::make_unique<CrmConfigMgr>();
  PointcutsMgr::Environment environment;
  environment.internet = [] { return true; };
  environment.trackingReady = [] { return true; };
  environment.crmStarted = [] { return true; };
  // The unnamed bool is not recorded; name, arguments and server seconds are what a Pointcut
  // keeps.
  environment.trigger = [this](const std::string& name, bool, const Json::Value& arguments,
                               std::int64_t serverSeconds) {
    pointcuts_.push_back({name, arguments, serverSeconds});
    return 0;
  };
  pointcutManager_ = std::make_unique<PointcutsMgr>(std::move(environment));
  objects_ = std::make_unique<GuiObjects>();
  GUIManager& gui = objects_->gui;
  gui.pixelScale = 1.0f;
  gui.screenSize = Vec2{static_cast<float>(kWidth), static_cast<float>(kHeight)};
  gui.visibleRect = {0.0f, 0.0f, gui.screenSize.x, gui.screenSize.y};
  objects_->layers.GetRoot()->SetSize(gui.screenSize);
  // An update of 0 ms runs the root once at its new size without any time passing.
  objects_->layers.GetRoot()->Update(0);
  ScreenRoot::SetLayers(&objects_->layers);
  group_ = std::make_shared<ScreenGroup>();
  group_->enabled = true;
  ScreenGroup::SetOwner(group_);
  currencies_ = std::make_unique<CurrencyManager>();
  input_ = std::make_unique<InputManager>();
  sound_ = std::make_unique<SoundLayer>(std::vector<ToneSound>{{"sfx_ui_select", 0.05, 880, false, false},
                                                               {"sfx_ui_back", 0.05, 440, false, false},
                                                               {"ui_select", 0.05, 660, false, false},
                                                               {"ui_menuSlideIn", 0.05, 550, false, false},
                                                               {"ui_back", 0.05, 330, false, false},
                                                               {"ui_playMission", 0.05, 770, false, false},
                                                               {"ui_buy", 0.05, 990, false, false},
                                                               {"ui_tapBooster", 0.05, 605, false, false},
                                                               {"sfx_item_collect_ring", 0.5, 520, true, false},
                                                               {"m_mossvale", 2.0, 220, true, false}});
  // Set last, so Current does not answer with a harness that is still being built.
  g_current = this;
}

ScreenHarness::~ScreenHarness() {
  // Screens go before what they use (and may still log as they go).
  for (std::int32_t layer = ScreenManager::kLayerCount - 1; layer >= 0; --layer) screens_.Layer(layer).Flush();
  // Cleared after the flush above, because closing screens may still reach the harness through
  // Current to log.
  g_current = nullptr;
  // Each static pointer is emptied while its target still exists. The group, the stack and
  // objects_ are not reset here: members die in reverse order of declaration, so the first two go
  // before the GUI objects, and those before video_.
  ScreenGroup::SetOwner(nullptr);
  sound_.reset();
  ScreenRoot::SetLayers(nullptr);
  input_.reset();
  currencies_.reset();
  pointcutManager_.reset();
  crmConfig_.reset();
  trackingSdk_.reset();
  tracking_.reset();
  timer_.reset();
  // Last, so the parts torn down above can still read the clock.
  OnlineClock::SetSource(nullptr);
}

ScreenHarness* ScreenHarness::Current() { return g_current; }

// The GUI comes second, so widgets a screen changes in its step are updated within the same frame.
void ScreenHarness::Frame(std::uint32_t ms) {
  StepScreens(ms);
  objects_->gui.Update(ms);
}

void ScreenHarness::StepScreens(std::uint32_t ms) {
  LevelFrameState& frame = LevelFrameState::Instance();
  // All times are written before anything updates, so the whole step reads the same numbers: 16 ms
  // gives 16000 us and 0.016 s. The product is 32-bit and holds up to 4,294,967 ms; AdvanceClock
  // makes longer jumps, moving the online clock alone.
  frame.frameTimeUs = ms * 1000;
  frame.frameTimeMs = ms;
  frame.frameTimeS = static_cast<float>(ms) * 0.001f;
  frame.unscaledFrameTimeS = frame.frameTimeS;
  frame.clockMs += ms;
  clockMs_ += ms;
  group_->Refresh();
  screens_.Update(ms);
}

void ScreenHarness::Frames(int count, std::uint32_t ms) {
  for (int i = 0; i < count; ++i) Frame(ms);
}

// Handled at once, without waiting for a frame; fields other than type and direction keep their
// defaults.
bool ScreenHarness::Post(std::int32_t type, std::int32_t direction) {
  EventRecord event;
  event.type = type;
  event.direction = direction;
  return screens_.HandleEvent(event);
}

bool ScreenHarness::Back() { return Post(kBackEvent, 0); }
bool ScreenHarness::Swipe(std::int32_t direction) { return Post(kSwipeEvent, direction); }
bool ScreenHarness::Touch() { return Post(kTouchEvent, 0); }

std::shared_ptr<Widget> ScreenHarness::Find(const std::string& path) const {
  const std::vector<std::string> names = Split(path);
  if (names.empty()) return nullptr;
  // Layers are tried from 0 upwards and the first one that resolves the whole path wins.
  for (std::uint32_t layer = 0; layer < LayerManager::kLayerCount; ++layer) {
    std::shared_ptr<Widget> at = objects_->layers.GetLayerContent(layer);
    if (!at) continue;
    // The path may start below the layer's content (a screen's root holds its scene).
    std::size_t i = 0;
    // With content named "top_bar", the path "top_bar/content/btn_back" uses up its first name
    // here and the search starts at "content"; otherwise "top_bar" itself is looked for below the
    // content.
    if (at->GetName() == kiv::String(names[0].c_str())) ++i;
    std::shared_ptr<Widget> found = at;
    for (; found && i < names.size(); ++i) {
      // A widget that is no container ends the walk when names are left over.
      const auto* container = kiv::Cast<WidgetContainer>(found.get());
      found = container ? container->FindDescendant(kiv::String(names[i].c_str())) : nullptr;
    }
    // A path naming just the layer's content leaves found equal to at, which is not a match, so
    // the next layer is tried.
    if (found && found != at) return found;
  }
  return nullptr;
}

bool ScreenHarness::LoadGuiFile(const std::string& path, std::string bytes) {
  // The stream reads from these bytes by pointer. Each string sits in its own allocation, so its
  // address holds when the vector grows.
  guiFiles_.push_back(std::make_unique<std::string>(std::move(bytes)));
  const std::string& kept = *guiFiles_.back();
  mirel::Path parsed;
  parsed.Parse(path.c_str(), static_cast<std::uint32_t>(path.size()));
  return objects_->gui.loader.LoadFile(
      parsed, std::make_shared<kiv::MemoryStream>(kept.data(), static_cast<std::uint32_t>(kept.size())));
}

// True means that the press and release were sent, not that the widget reacted. An origin of (100,
// 40) and a size of 60 x 20 give the point (130, 50), measured once so that both events land there
// even if the press moves the widget.
bool ScreenHarness::Click(const std::string& path) {
  const std::shared_ptr<Widget> widget = Find(path);
  if (!widget) return false;
  const Vec2 size = widget->GetSize();
  const Vec2 origin = widget->GetGlobalPosition();
  const Vec2 centre{origin.x + size.x * 0.5f, origin.y + size.y * 0.5f};
  // Both events share one id, which pairs them as a single touch; the next click gets a new one.
  const std::uint32_t id = nextTouch_++;
  objects_->gui.HandlePointerEvent(testkit::Touch(id, PointerPhase::Down, centre));
  objects_->gui.HandlePointerEvent(testkit::Touch(id, PointerPhase::Up, centre));
  return true;
}

std::int32_t ScreenHarness::Emitters(const char* sound) {
  CachedSound* cached = sound_->soundManager->GetCachedSound(kiv::String(sound));
  if (!cached) return 0;
  cached->Release();
  pell::EmitterHandle found[8];
  // At most 8 handles are asked for, and a negative answer counts as 0.
  return std::max(0, sound_->soundEngine.Engine().GetEmitters(cached->source, found, 8));
}

std::vector<std::int32_t> ScreenHarness::Ids(std::int32_t layer) const {
  std::vector<std::int32_t> ids;
  for (const ScreenPtr& s : const_cast<ScreenManager&>(screens_).Layer(layer).Stack()) ids.push_back(s->id);
  return ids;
}

void ScreenHarness::Push(std::initializer_list<std::int32_t> ids) {
  for (std::int32_t id : ids) screens_.QueueScreen(std::make_shared<GameState>(id), 0);
  // Updates the stack alone: the clock, the frame times and the screen group stay as they were.
  screens_.Update(16);
}

std::vector<std::int32_t> ScreenHarness::Closing(std::int32_t layer) const {
  std::vector<std::int32_t> ids;
  for (const ScreenPtr& s : const_cast<ScreenManager&>(screens_).Layer(layer).Stack())
    if (s->lifeFlags & ScreenBase::kCloseRequested) ids.push_back(s->id);
  return ids;
}

std::vector<ScreenHarness::Pointcut> ScreenHarness::TakePointcuts() { return std::exchange(pointcuts_, {}); }

void ScreenHarness::SetServerTime(std::int64_t seconds) {
  // The offset is the distance from the online clock: at 1,767,225,600 s, asking for 1,767,225,700
  // stores 100. It stays fixed while frames move the clock, so server time moves along.
  timer_->offset = seconds - OnlineClock::NowSeconds();
  timer_->clockReference = timer_->ClockReference();
  timer_->state = TimerManager::kSynchronised;
}

std::vector<ScreenHarness::PopUp> ScreenHarness::PopUps() const {
  std::vector<PopUp> entries;
  // A group without this list yields an empty result.
  if (const ScreenList* list = group_->List(kPopUpLayer))
    for (const auto& [screen, priority] : list->Entries()) entries.push_back({screen, priority});
  return entries;
}

std::vector<ScreenHarness::PopUp> ScreenHarness::TakePopUps() {
  // Copied first, since the group holding the list is replaced below.
  std::vector<PopUp> entries = PopUps();
  // A fresh group: what was listed leaves without being shown.
  group_ = std::make_shared<ScreenGroup>();
  group_->enabled = true;
  // The new group must be enabled and made owner just as in the constructor, or later pop-ups
  // would not reach the group that PopUps reads.
  ScreenGroup::SetOwner(group_);
  return entries;
}

void ScreenHarness::AddTexts(const std::vector<std::pair<std::string, std::string>>& texts) {
  TextsWriter writer;
  for (const auto& [key, text] : texts) writer.Add(key, text);
  const std::string bytes = writer.Bytes();
  auto stream = std::make_shared<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  // The stream points into the local bytes, so it is opened, read and closed before they go out of
  // scope.
  stream->Open();
  Texts().Table().LoadFile(stream);
  stream->Close();
}

std::vector<std::string> ScreenHarness::TakeLines() { return std::exchange(log_, {}); }

}  // namespace testkit
