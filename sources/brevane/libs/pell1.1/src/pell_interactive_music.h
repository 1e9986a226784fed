#pragma once
// What the engine asks of a cursor that plays interactive music (the native container's cursor):
// whether a named state may be entered now, and a request to move to it. The engine reaches it
// from any decoder cursor with kiv::Cast<pell::InteractiveMusicInterface>(cursor); both calls may
// come from any thread while the cursor decodes on the engine's source-update thread.
#include "core/TypeIdentity.h"

namespace pell {

class InteractiveMusicInterface {
  DECLARE_ROOT_TYPE_IDENTITY(InteractiveMusicInterface, "InteractiveMusicInterface")

 public:
  virtual ~InteractiveMusicInterface() = default;

  // True when nothing plays yet, or when a transition leads from the state the music will be in
  // once the queued requests are served (the playing state when none is queued) to the named
  // state; false for unknown names and after a read failure.
  virtual bool IsStateTransitionAllowed(const char* name) = 0;
  // Queues a move to the named state (unknown names are ignored); the decoding thread serves the
  // queue one request per decode call.
  virtual void RequestState(const char* name) = 0;
};

}  // namespace pell
