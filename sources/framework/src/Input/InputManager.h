#pragma once
// InputManager: touches enter the game here, one touch at a time with its phase, from the platform
// bridge's touch handler (which the manager installs), and go to every enabled input observer. Once
// a frame it applies the touch table's queued events and lets the enabled observers update. It
// owns the touch table and the motion input, holds the two flags that decide whether motion may
// run, and reacts to the game's pause and return.
#include <cstdint>
#include <memory>

#include "Listeners/ListenerList.h"
#include "core/TypeIdentity.h"
#include "ios/GameBridge.h"

class RecordDB;
class TouchInput;

class InputObserver : public Listener {
  DECLARE_ROOT_TYPE_IDENTITY(InputObserver, "InputObserver")
 public:
  ~InputObserver() override;
  virtual bool IsEnabled() const { return enabled; }
  virtual void SetEnabled(bool on) { enabled = on; }
  virtual void Update() {}
  virtual void OnTouchBegan(const ios::Touch&, std::int32_t, std::int32_t) {}
  virtual void OnTouchEnded(const ios::Touch&, std::int32_t, std::int32_t) {}
  virtual void OnTouchMoved(const ios::Touch&, std::int32_t, std::int32_t) {}
  virtual void OnTouchCancelled(const ios::Touch&, std::int32_t, std::int32_t) {}
  virtual void CancelAllTouches() {}

  bool enabled = false;
};

class InputManager {
 public:
  // The touch id of a platform touch: the low 32 bits of its identity.
  static std::int32_t TouchId(const ios::Touch& touch) { return static_cast<std::int32_t>(touch.id & 0xFFFFFFFFu); }

  // Installs the bridge's touch handler.
  InputManager();
  // Removes the handler and ends the devices.
  ~InputManager();
  InputManager(const InputManager&) = delete;
  InputManager& operator=(const InputManager&) = delete;
  static InputManager* Instance();

  void AddObserver(InputObserver* observer) { observers_.Add(observer); }
  void RemoveObserver(InputObserver* observer) { observers_.Remove(observer); }

  // The motion input (portrait set, sensors on, started) and the touch table.
  void CreateDevices(std::int32_t currentOrientation);
  void TouchesBegan(const ios::Touch& touch, std::int32_t x, std::int32_t y);
  void TouchesMoved(const ios::Touch& touch, std::int32_t x, std::int32_t y);
  void TouchesEnded(const ios::Touch& touch, std::int32_t x, std::int32_t y);
  void TouchesCancelled(const ios::Touch& touch, std::int32_t x, std::int32_t y);
  // Every registered observer ends the touches it tracks, so that no touch that began under one
  // screen ends under another.
  void CancelTouches();
  void Update();
  void OnPause();
  void OnBecomeActive();
  // "AllowMotionDevice" of the settings when it is a stored boolean, true otherwise.
  void LoadMotionSetting(const RecordDB& settings);
  // The game's application mode changed: menu mode is mode 5.
  void SetApplicationMode(std::int32_t mode);

  bool touchesEnabled = true;
  bool motionAllowed = true;
  bool menuMode = false;

 private:
  template <class Call>
  void ForEachEnabled(Call&& call);

  ListenerList<InputObserver> observers_;
  std::unique_ptr<TouchInput> touchInput_;
  bool ownsMotion_ = false;
};
