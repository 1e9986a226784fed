#include "WickLoader/Widgets/TransitionContainer.h"

TransitionContainer::TransitionContainer() { SetEnabled(false); }

void TransitionContainer::Advance() {
  state_ = static_cast<State>((state_ + 1) % 4);
  SetEnabled(state_ == Shown);
}

void TransitionContainer::Reset() {
  SetEnabled(false);
  state_ = Hidden;
}

void TransitionContainer::Update(std::uint32_t ms) {
  StackContainer::Update(ms);
  if (state_ == Appearing || state_ == Disappearing) Advance();
}
