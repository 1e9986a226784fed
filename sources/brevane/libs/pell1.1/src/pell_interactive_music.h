#pragma once
// What a native music cursor answers beyond decoding: requests to move to a named state, and
// whether a named state may be requested now. The engine reaches it from the decoder cursor of a
// native source with kiv::Cast.
#include "core/TypeIdentity.h"

namespace pell {

class InteractiveMusicInterface {
  DECLARE_ROOT_TYPE_IDENTITY(InteractiveMusicInterface, "InteractiveMusicInterface")

 public:
  virtual ~InteractiveMusicInterface() = default;
  // Whether a request for this state may be made now.
  virtual bool IsStateTransitionAllowed(const char* name) = 0;
  // Moves the music towards the named state.
  virtual void RequestState(const char* name) = 0;
};

}  // namespace pell
