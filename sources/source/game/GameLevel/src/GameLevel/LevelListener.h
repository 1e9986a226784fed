#pragma once
// LevelListener: what the level tells the objects that follow it (the camera rig, the camera
// priority manager, the run holder and the game mode): level events and changes of the level's time
// scale. The level keeps them in a ListenerList, in the order they were added.
#include <memory>

#include "Listeners/ListenerList.h"

// A level event (the main character's, for example); the listeners share it.
class LevelEvent {
 public:
  virtual ~LevelEvent() = default;
};

class LevelListener : public Listener {
 public:
  ~LevelListener() override = default;
  virtual void OnEvent(const std::shared_ptr<LevelEvent>& event) { (void)event; }
  virtual void OnTimeScaleChanged(float scale) { (void)scale; }
};
