#pragma once
// CameraManager: the level's camera stack. The top camera is the one the player sees; a camera
// pushed with a blend time fades in over the cameras below it (position and field of view
// interpolated, rotation spherically, on the smootherstep weight), and once it has finished the
// cameras below it leave the stack. On top of the result the manager plays a decaying rotational
// shake, and writes the final view into the level's scene camera.
//
// One manager per loaded level; the level creates it with its scene camera, updates it once per
// frame and destroys it with the level. Cameras are borrowed, never owned.
#include <cstdint>
#include <memory>
#include <vector>

#include "Cameras/CameraMgrObserver.h"
#include "Listeners/ListenerList.h"
#include "core/FloatTween.h"

namespace kiv::scene {
class Camera;
}

class CameraManager : public ListenerList<CameraMgrObserver> {
 public:
  static constexpr std::size_t kMaxCameras = 10;

  struct Entry {
    BaseCamera* camera = nullptr;
    std::uint32_t blendMs = 0;
    std::uint32_t elapsedMs = 0;  // capped at blendMs
  };

  // The running shake: an envelope from 1 down to 0 (quadratic ease-out, so the amplitude decays
  // as (1 - t)^2) over the shake's duration, and sine swings about X and Z.
  struct ShakeState {
    ShakeState() { envelope.target = 0.0f; }
    FloatTween envelope{1.0f, 1000};
    float freqX = 40.0f;  // radians per second
    float ampX = 1.0f;    // radians
    float freqZ = 30.0f;
    float ampZ = 1.0f;
    float time = 0.0f;  // seconds since the shake started
    float rotation[4] = {0, 0, 0, 1};
  };

  // Installs itself as the current level's manager; sceneCamera is not owned.
  explicit CameraManager(kiv::scene::Camera* sceneCamera);
  // Removes the cameras one by one from the bottom, telling the observers of each, and clears the
  // current manager.
  ~CameraManager() override;

  // The current level's manager, or null.
  static CameraManager* Instance();

  // While frozen the manager keeps updating its cameras and the field of view but leaves the scene
  // camera's position and rotation where they are.
  virtual void SetFrozen(bool on) { frozen_ = on; }
  virtual bool IsFrozen() const { return frozen_; }
  // The run's gameplay freeze: set while the character is dead or a revive offer waits, cleared when
  // the run resumes.
  void SetGameplayFreeze(bool on) { gameplayFreeze_ = on; }
  bool IsGameplayFreeze() const { return gameplayFreeze_; }

  // Puts a camera on top, fading in over blendMs. Null or the current top camera is ignored; a
  // full stack has its top entry replaced (that camera is not reported as removed). Ends a shake.
  void PushCamera(BaseCamera* camera, std::uint32_t blendMs);
  // Takes every entry of a camera that is about to go off the stack, telling the observers; the
  // entries above keep their blends. Nothing for a camera the stack does not hold.
  void RemoveCamera(const BaseCamera* camera);
  // Removes the cameras below finished blends, updates and blends every camera, shakes and writes
  // the scene camera. Nothing happens with an empty stack.
  void Update(std::uint32_t dt);
  // A shake of durationMs with amplitudes in degrees and frequencies in radians per second.
  void StartShake(std::uint32_t durationMs, float ampZ, float freqZ, float ampX, float freqX);

  const std::vector<Entry>& Stack() const { return stack_; }
  // The view the last update produced (after the shake); false until an update has produced one.
  bool GetCurrentView(float position[3], float rotation[4]) const;
  const ShakeState* Shake() const { return shake_.get(); }

 private:
  void NotifyPushed(BaseCamera* camera);
  void NotifyRemoved(BaseCamera* camera);

  std::unique_ptr<ShakeState> shake_;
  std::vector<Entry> stack_;
  kiv::scene::Camera* sceneCamera_;
  bool frozen_ = false;
  bool gameplayFreeze_ = false;
  bool hasView_ = false;
  float viewPosition_[3] = {0, 0, 0};
  float viewRotation_[4] = {0, 0, 0, 1};
};
