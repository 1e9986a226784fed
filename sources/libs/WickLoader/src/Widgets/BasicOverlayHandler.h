#pragma once
// BasicOverlayHandler: a GUI layer. It shows one content at a time and swaps it for the content
// asked for: a content that transitions (a TransitionContainer) is told to disappear first and
// removed once hidden; the new content is reset and told to appear. The public child operations
// do nothing: the layer holds only the content it shows.
#include <cstdint>
#include <memory>

#include "WickLoader/Widgets/StackContainer.h"

class BasicOverlayHandler : public StackContainer {
  DECLARE_TYPE_IDENTITY(BasicOverlayHandler, "BasicOverlayHandler", StackContainer)

 public:
  BasicOverlayHandler() = default;
  // Releases the content asked for, then the content shown, then the children.
  ~BasicOverlayHandler() override;

  // The content to show next; null lets the shown content disappear and leaves the layer empty.
  void SetPending(std::shared_ptr<Widget> content) { pending_ = std::move(content); }
  const std::shared_ptr<Widget>& GetPending() const { return pending_; }
  const std::shared_ptr<Widget>& GetCurrent() const { return current_; }
  // A modal layer keeps touches from the layers below it.
  void SetModal(bool modal) { modal_ = modal ? 1 : 0; }
  bool IsModal() const { return modal_ != 0; }

  // Refused (-1): the layer chooses its child itself.
  std::int32_t AddChild(std::shared_ptr<Widget> child) override;
  std::int32_t InsertChild(std::shared_ptr<Widget> child, std::uint32_t index, InsertMode mode) override;
  // Nothing happens.
  void RemoveChild(const std::shared_ptr<Widget>& child) override;
  void RemoveChildAt(std::uint32_t index) override;

  // Swaps the content when another is asked for (see above), then the container update.
  void Update(std::uint32_t ms) override;

 private:
  std::shared_ptr<Widget> current_;
  std::shared_ptr<Widget> pending_;
  std::uint8_t modal_ = 0;
};
