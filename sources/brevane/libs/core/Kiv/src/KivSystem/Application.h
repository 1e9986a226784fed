#pragma once
// kiv::Application: base of the game object. The engine keeps the current application and tells it
// whenever a sub-system is set; the base start creates the keyboard's text input and the base
// shutdown destroys it.
#include <cstdint>
#include <map>

#include "thread/FrameTimer.h"
#include "core/KivString.h"

namespace kiv {

class Application {
 public:
  // Written by the derived application every frame; read by others through the current application.
  struct FrameClock {
    // Real frame time.
    std::int32_t realMs = 0;
    float realMsf = 0.0f;
    float realS = 0.0f;
    float realInvMs = 1.0f;  // 1.0 below one millisecond
    // Scaled game frame time.
    std::int32_t gameUs = 0;
    float gameMs = 0.0f;
    float gameS = 0.0f;
    float gameInvMs = 1.0f;  // 1.0 when zero
    // The derived application's render step.
    std::int32_t renderValue = 0;
    float renderA = 0.0f;
    float renderB = 0.0f;
    float renderInv = 1.0f;
    // Application clock for timers that do not use the wall clock.
    std::int64_t clockMs = 0;
  };
  using ParameterMap = std::map<String, String>;  // case-folded order

  // The application modes: what the game is showing, computed by the game from its screens'
  // flags each frame; the input manager and the level's managers act on it.
  enum AppMode : std::int32_t {
    kAppModeNone = 0,
    kAppModeScripted = 1,
    kAppModeLoading = 2,
    kAppModeCinematic = 3,
    kAppModeGameplay = 4,
    kAppModeMenu = 5,
    kAppModeMenuPopUp = 6,
    kAppModeMenuInGameplay = 7,
    kAppModeMenuPopUpInGameplay = 8,
    kAppModeCountdown = 9,
  };

  static constexpr std::uint32_t kTextInputMaxLength = 1024;

  Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  virtual ~Application();

  // Told by the engine after an object was installed in sub-system slot index.
  virtual void OnSubsystemSet(std::uint32_t index) = 0;
  // Base part: sets the started flag and creates the process-wide text input (maximum length 1024).
  virtual void Start();
  // Base part: deletes the current text input when there is one.
  virtual void Shutdown();
  // The per-frame entry.
  virtual void Update() = 0;

  // The entry whose key equals key ignoring letter case, or end.
  ParameterMap::iterator FindParameter(const String& key) { return parameters.find(key); }
  bool IsStarted() const { return started; }

  bool started = false;
  FrameClock frameClock;
  ParameterMap parameters;
  FrameTimer appFrameTimer;
  // Debug time control: while frozen, the game's scaled time stands still except for a frame
  // asked for with singleStep (which the frame clears).
  bool timeFreeze = false;
  bool singleStep = false;
  float frameFactor = 1.0f;
};

}  // namespace kiv
