#pragma once
// LevelListener: what the level tells the objects that follow it (the camera rig, the camera
// priority manager, the run holder and the game mode): the main character's arrival and departure,
// level events and changes of the level's time scale. The level keeps them in a ListenerList, in
// the order they were added.
#include <memory>

#include "Listeners/ListenerList.h"

// A level event (the main character's, for example); the listeners share it.
class CameraTarget;
class Entity;

class LevelEvent {
 public:
  virtual ~LevelEvent() = default;
  // What the event is about, for the cameras that turn to it; none by default.
  virtual CameraTarget* GetSubject() const { return nullptr; }
};

class LevelListener : public Listener {
 public:
  ~LevelListener() override = default;
  // The level's new main character, or null when it goes away (GameLevel::NotifyManagers).
  virtual void OnMainCharacterChanged(const std::shared_ptr<Entity>& character) { (void)character; }
  virtual void OnEvent(const std::shared_ptr<LevelEvent>& event) { (void)event; }
  virtual void OnTimeScaleChanged(float scale) { (void)scale; }
};
