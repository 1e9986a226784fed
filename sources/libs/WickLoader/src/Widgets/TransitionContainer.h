#pragma once
// TransitionContainer: a stack that shows and hides its content through a four-state cycle:
// hidden, appearing, shown, disappearing. The GUI layers drive it when their content changes: the
// old content is told to disappear and removed once hidden, the new one is reset and told to
// appear. Touches reach the content only while it is shown.
//
// Without animations of its own the container passes through appearing and disappearing in one
// update each.
#include <cstdint>

#include "WickLoader/Widgets/StackContainer.h"

class TransitionContainer : public StackContainer {
  DECLARE_TYPE_IDENTITY(TransitionContainer, "TransitionContainer", StackContainer)

 public:
  enum State : std::uint8_t { Hidden = 0, Appearing = 1, Shown = 2, Disappearing = 3 };

  // Hidden, with touches off.
  TransitionContainer();

  // One step of the cycle, hidden -> appearing -> shown -> disappearing -> hidden; touches are on
  // only in the shown state.
  void Advance();
  // Back to hidden, touches off.
  void Reset();
  State GetState() const { return state_; }

  // The container update, then an appearing or disappearing state whose animation has played
  // moves on.
  void Update(std::uint32_t ms) override;

 private:
  State state_ = Hidden;
};
