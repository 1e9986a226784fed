/*
 * Routes platform touches to the enabled observers and switches the motion input with the
 * application's state. The constructor installs a bridge handler that picks a Touches method by
 * phase, and each of those passes the touch on through ForEachEnabled. CreateDevices is a separate
 * step; until it has run, the device calls here are skipped by null checks. Motion depends on two
 * remembered flags, motionAllowed and menuMode, which are combined again when either the mode
 * changes or the game returns.
 */
#include "Input/InputManager.h"

#include "Input/MotionInput.h"
#include "Input/TouchInput.h"
#include "KivSystem/Application.h"
#include "KivSystem/System.h"
#include "mirel/RecordDB.h"

namespace {
InputManager* g_input = nullptr;
const kiv::String kAllowMotionDevice = "AllowMotionDevice";
}  // namespace

InputObserver::~InputObserver() {
  // An observer may outlive the manager; the pointer is null by then and there is no list to
  // leave.
  if (g_input) g_input->RemoveObserver(this);
}

InputManager::InputManager() {
  g_input = this;
  GameBridge::SetTouchHandler([this](const ios::Touch& touch, std::int32_t x, std::int32_t y) {
    switch (touch.phase) {
      case ios::TouchPhase::kBegan:
        TouchesBegan(touch, x, y);
        break;
      case ios::TouchPhase::kMoved:
        TouchesMoved(touch, x, y);
        break;
      case ios::TouchPhase::kEnded:
        TouchesEnded(touch, x, y);
        break;
      case ios::TouchPhase::kCancelled:
        TouchesCancelled(touch, x, y);
        break;
      default:
        break;
    }
  });
}

InputManager::~InputManager() {
  // The handler captures this, so it goes before anything it could reach is torn down.
  GameBridge::SetTouchHandler({});
  if (ownsMotion_) {
    // Motion leaves the orientation listeners before it is destroyed, so the list keeps no
    // dangling pointer.
    if (MotionInput* motion = MotionInput::Instance()) kiv::System::OrientationListeners().Remove(motion);
    MotionInput::Destroy();
  }
  touchInput_.reset();
  // A manager created later may have taken the pointer over; then it stays.
  if (g_input == this) g_input = nullptr;
}

InputManager* InputManager::Instance() { return g_input; }

void InputManager::CreateDevices(std::int32_t currentOrientation) {
  MotionInput& motion = MotionInput::Create();
  ownsMotion_ = true;
  motion.Start(currentOrientation);
  kiv::System::OrientationListeners().Add(&motion);
  touchInput_ = std::make_unique<TouchInput>();
}

template <class Call>
void InputManager::ForEachEnabled(Call&& call) {
  observers_.ForEach([&call](InputObserver* o) {
    // Asked as each observer's turn comes, so one disabled by an earlier observer misses this same
    // call.
    if (o->IsEnabled()) call(*o);
  });
}

void InputManager::TouchesBegan(const ios::Touch& touch, std::int32_t x, std::int32_t y) {
  if (touchesEnabled) ForEachEnabled([&](InputObserver& o) { o.OnTouchBegan(touch, x, y); });
}
void InputManager::TouchesMoved(const ios::Touch& touch, std::int32_t x, std::int32_t y) {
  if (touchesEnabled) ForEachEnabled([&](InputObserver& o) { o.OnTouchMoved(touch, x, y); });
}
void InputManager::TouchesEnded(const ios::Touch& touch, std::int32_t x, std::int32_t y) {
  if (touchesEnabled) ForEachEnabled([&](InputObserver& o) { o.OnTouchEnded(touch, x, y); });
}
void InputManager::TouchesCancelled(const ios::Touch& touch, std::int32_t x, std::int32_t y) {
  if (touchesEnabled) ForEachEnabled([&](InputObserver& o) { o.OnTouchCancelled(touch, x, y); });
}

void InputManager::CancelTouches() {
  // Skips the enabled test and touchesEnabled: an observer disabled in mid-touch may still be
  // tracking one.
  observers_.ForEach([](InputObserver* o) { o->CancelAllTouches(); });
}

void InputManager::Update() {
  // The touch table goes first, so observers update against this frame's touches.
  if (touchInput_) touchInput_->Update();
  ForEachEnabled([](InputObserver& o) { o.Update(); });
}

void InputManager::OnPause() {
  if (MotionInput* motion = MotionInput::Instance()) motion->OnPause();
}

void InputManager::OnBecomeActive() {
  if (MotionInput* motion = MotionInput::Instance()) motion->SetModeAllowed(motionAllowed && menuMode);
  if (touchInput_) touchInput_->Reset();
}

void InputManager::LoadMotionSetting(const RecordDB& settings) {
  const RecordDB::Record& record = settings.Find(kAllowMotionDevice);
  // A record of another type counts as allowed.
  motionAllowed = record.type == RecordDB::kBool ? record.AsBool() : true;
  if (MotionInput* motion = MotionInput::Instance()) motion->SetModeAllowed(motionAllowed);
}

void InputManager::SetApplicationMode(std::int32_t mode) {
  // Kept so that OnBecomeActive can work out the same condition without being told the mode.
  menuMode = mode == kiv::Application::kAppModeMenu;
  if (MotionInput* motion = MotionInput::Instance()) motion->SetModeAllowed(menuMode && motionAllowed);
}
