#pragma once
// CameraMgrObserver: told when a camera enters or leaves the camera manager's stack. Camera entities
// observe the stack to learn when their own camera is shown; the level's camera manager implements
// it too.
#include "Listeners/ListenerList.h"
#include "core/TypeIdentity.h"

class BaseCamera;

class CameraMgrObserver : public Listener {
  DECLARE_ROOT_TYPE_IDENTITY(CameraMgrObserver, "CameraMgrObserver")
 public:
  ~CameraMgrObserver() override = default;
  virtual void OnCameraPushed(BaseCamera* camera);
  virtual void OnCameraRemoved(BaseCamera* camera);
};
