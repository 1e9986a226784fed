/*
 * Update moves the layer towards the content asked for: shown content is told to advance, removed
 * once hidden, and its successor is inserted in the same call as the removal.
 */
#include "WickLoader/Widgets/BasicOverlayHandler.h"

#include "WickLoader/Widgets/TransitionContainer.h"

BasicOverlayHandler::~BasicOverlayHandler() {
  pending_.reset();
  current_.reset();
}

std::int32_t BasicOverlayHandler::AddChild(std::shared_ptr<Widget>) { return -1; }

std::int32_t BasicOverlayHandler::InsertChild(std::shared_ptr<Widget>, std::uint32_t, InsertMode) { return -1; }

void BasicOverlayHandler::RemoveChild(const std::shared_ptr<Widget>&) {}

void BasicOverlayHandler::RemoveChildAt(std::uint32_t) {}

void BasicOverlayHandler::Update(std::uint32_t ms) {
  TransitionContainer* shown = kiv::Cast<TransitionContainer>(current_.get());
  if (current_ && (current_ != pending_ || (shown && shown->GetState() == TransitionContainer::Hidden))) {
    if (!shown || shown->GetState() == TransitionContainer::Hidden) {
      RemoveAllChildren();
      current_.reset();
    } else if (shown->GetState() == TransitionContainer::Shown) {
      // A content that is neither Shown nor Hidden is left alone, and a later Update looks at it
      // again.
      shown->Advance();
    }
  }
  if (pending_ && !current_) {
    if (TransitionContainer* next = kiv::Cast<TransitionContainer>(pending_.get())) {
      next->Reset();
      next->Advance();
    }
    current_ = pending_;
    // Qualified because this class's own InsertChild refuses with -1.
    WidgetContainer::InsertChild(current_, 0, InsertBefore);
  }
  StackContainer::Update(ms);
}
