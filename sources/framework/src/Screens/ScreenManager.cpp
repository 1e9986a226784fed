#include "Screens/ScreenManager.h"

#include <algorithm>

namespace {
ScreenManager* g_manager = nullptr;
std::shared_ptr<ScreenGroup>& GroupOwner() {
  static auto* owner = new std::shared_ptr<ScreenGroup>();
  return *owner;
}
constexpr std::uint16_t kActiveOrSuspended = ScreenBase::kActive | ScreenBase::kSuspended;
}  // namespace

// --- ScreenLayer -------------------------------------------------------------------------------

void ScreenLayer::Queue(const ScreenPtr& screen) {
  if (!screen) return;
  screen->lifeFlags |= ScreenBase::kQueued;
  queue_.push_back(screen);
}

void ScreenLayer::ApplyPending(std::uint32_t ms, bool isTop) {
  // 1. Pops, from the top only: a close-requested screen lower down waits until it is the top.
  std::int32_t popped = 0;
  while (!stack_.empty() && (stack_.back()->lifeFlags & ScreenBase::kCloseRequested)) {
    ScreenPtr top = stack_.back();
    if (!(top->lifeFlags & ScreenBase::kSuspended)) top->OnDeactivate();
    popped = top->id;
    top->OnExit();
    stack_.pop_back();
    top->lifeFlags = 0;
  }
  // 2. Uncovering.
  if (!stack_.empty() && !(stack_.back()->lifeFlags & ScreenBase::kActive)) {
    ScreenBase& top = *stack_.back();
    if (isTop) top.lifeFlags |= ScreenBase::kActive;
    if (top.lifeFlags & ScreenBase::kSuspended) {
      top.lifeFlags &= static_cast<std::uint16_t>(~ScreenBase::kSuspended);
      top.OnActivate(popped);
    }
  }
  // 3. Pushes, oldest first.
  while (!queue_.empty()) {
    ScreenPtr next = queue_.front();
    std::int32_t covered = 0;
    if (!stack_.empty()) {
      ScreenBase& top = *stack_.back();
      top.OnDeactivate();
      top.lifeFlags = static_cast<std::uint16_t>((top.lifeFlags & ~kActiveOrSuspended) | ScreenBase::kSuspended);
      covered = top.id;
    }
    stack_.push_back(next);
    next->lifeFlags |= ScreenBase::kActive | ScreenBase::kEntering;
    next->OnEnter(covered);
    next->OnActivate(0);
    next->lifeFlags &= static_cast<std::uint16_t>(~ScreenBase::kQueued);
    // A screen's hooks may queue more screens; the one just pushed is the front still.
    queue_.pop_front();
  }
  // 4, 5.
  openCount_ = static_cast<std::uint32_t>(stack_.size());
  if (!stack_.empty()) {
    if (isTop)
      stack_.back()->lifeFlags |= ScreenBase::kActive;
    else
      stack_.back()->lifeFlags &= static_cast<std::uint16_t>(~ScreenBase::kActive);
  }
  UpdateScreens(ms);
}

std::size_t ScreenLayer::FirstBelowBarrier(std::uint16_t barrier) const {
  for (std::size_t i = stack_.size(); i-- > 1;)
    if (stack_[i]->barrierFlags & barrier) return i;
  return 0;
}

void ScreenLayer::UpdateScreens(std::uint32_t ms) {
  if (stack_.empty()) return;
  // A copy: an update may queue or close screens, which only the next step applies.
  const std::vector<ScreenPtr> screens = stack_;
  for (std::size_t i = FirstBelowBarrier(ScreenBase::kBarrierUpdate); i < screens.size(); ++i) screens[i]->Update(ms);
}

void ScreenLayer::RenderScreens(ScreenRenderContext& context) {
  if (stack_.empty()) return;
  const std::vector<ScreenPtr> screens = stack_;
  for (std::size_t i = FirstBelowBarrier(ScreenBase::kBarrierRender); i < screens.size(); ++i)
    screens[i]->Render(context);
}

bool ScreenLayer::DispatchEvent(EventRecord& event) {
  const std::vector<ScreenPtr> screens = stack_;
  for (std::size_t i = screens.size(); i-- > 0;) {
    screens[i]->HandleEvent(event);
    if ((screens[i]->barrierFlags & ScreenBase::kBarrierEvents) || event.handled) return true;
  }
  return false;
}

ScreenPtr ScreenLayer::PopTop() {
  while (openCount_ > 0) {
    --openCount_;
    if (openCount_ >= stack_.size()) continue;
    const ScreenPtr& screen = stack_[openCount_];
    if (!(screen->lifeFlags & ScreenBase::kCloseRequested)) {
      screen->lifeFlags |= ScreenBase::kCloseRequested;
      return screen;
    }
  }
  return ScreenManager::Empty();
}

ScreenPtr ScreenLayer::FindInStack(std::int32_t id) const {
  for (std::size_t i = stack_.size(); i-- > 0;)
    if (stack_[i]->id == id) return stack_[i];
  return nullptr;
}

ScreenPtr ScreenLayer::FindInQueue(std::int32_t id) const {
  for (std::size_t i = queue_.size(); i-- > 0;)
    if (queue_[i]->id == id) return queue_[i];
  if (ScreenPtr found = FindInStack(id)) return found;
  return ScreenManager::Empty();
}

ScreenPtr ScreenLayer::FindActive(std::int32_t id) const {
  for (std::size_t i = queue_.size(); i-- > 0;)
    if (queue_[i]->id == id) return queue_[i];
  return FindInStack(id);
}

bool ScreenLayer::HoldsBarrier(std::uint16_t mask) const {
  auto holds = [mask](const ScreenPtr& s) { return (s->barrierFlags & mask) == mask; };
  return std::any_of(stack_.begin(), stack_.end(), holds) || std::any_of(queue_.begin(), queue_.end(), holds);
}

void ScreenLayer::Flush() {
  while (!queue_.empty()) {
    ScreenPtr screen = queue_.front();
    queue_.pop_front();
    if (!(screen->lifeFlags & ScreenBase::kSuspended)) screen->OnDeactivate();
    screen->OnExit();
  }
  while (!stack_.empty()) {
    ScreenPtr screen = stack_.back();
    stack_.pop_back();
    screen->OnDeactivate();
    screen->OnExit();
  }
  openCount_ = 0;
}

// --- ScreenManager -----------------------------------------------------------------------------

ScreenManager::ScreenManager() : empty_(std::make_shared<EmptyScreen>()) { g_manager = this; }

ScreenManager::~ScreenManager() {
  empty_.reset();
  for (std::int32_t i = kLayerCount; i-- > 0;) Layer(i).Flush();
  if (g_manager == this) g_manager = nullptr;
}

ScreenManager* ScreenManager::Instance() { return g_manager; }
ScreenPtr ScreenManager::Empty() { return g_manager ? g_manager->empty_ : nullptr; }

std::int32_t ScreenManager::TopLayer() const {
  for (std::int32_t i = kLayerCount; i-- > 0;)
    if (!layers_[static_cast<std::size_t>(i)].Empty()) return i;
  return 0;
}

std::int32_t ScreenManager::LowestLayer(std::uint16_t mask) const {
  for (std::int32_t i = kLayerCount; i-- > 0;)
    if (layers_[static_cast<std::size_t>(i)].HoldsBarrier(mask)) return i;
  return 0;
}

void ScreenManager::Update(std::uint32_t ms) {
  const std::int32_t top = TopLayer();
  const std::int32_t low = LowestLayer(ScreenBase::kBarrierUpdate);
  for (std::int32_t i = top; i >= low; --i) Layer(i).ApplyPending(ms, i == top);
}

void ScreenManager::Render(ScreenRenderContext& context) {
  const std::int32_t top = TopLayer();
  for (std::int32_t i = LowestLayer(ScreenBase::kBarrierRender); i <= top; ++i) Layer(i).RenderScreens(context);
}

bool ScreenManager::HandleEvent(EventRecord& event) {
  for (std::int32_t i = TopLayer(); i >= 0; --i)
    if (Layer(i).DispatchEvent(event)) break;
  return true;
}

ScreenPtr ScreenManager::FindQueuedScreen(std::int32_t id, std::int32_t layer) const {
  if (layer >= 0 && layer < kLayerCount) return layers_[static_cast<std::size_t>(layer)].FindInQueue(id);
  ScreenPtr result;
  for (std::int32_t i = TopLayer(); i >= 0; --i) {
    result = layers_[static_cast<std::size_t>(i)].FindInQueue(id);
    if (result && result->id != 0) break;
  }
  return result;
}

ScreenPtr ScreenManager::FindScreen(std::int32_t id, std::int32_t layer) const {
  if (layer >= 0 && layer < kLayerCount) return layers_[static_cast<std::size_t>(layer)].FindActive(id);
  for (std::int32_t i = TopLayer(); i >= 0; --i) {
    ScreenPtr found = layers_[static_cast<std::size_t>(i)].FindActive(id);
    if (found && found->id == id) return found;
  }
  return nullptr;
}

// --- ScreenList and ScreenGroup ----------------------------------------------------------------

ScreenList::~ScreenList() {
  if (current_ && current_->groupState != ScreenBase::kGroupFinished) {
    current_->groupState = ScreenBase::kGroupFinished;
    current_->lifeFlags |= ScreenBase::kCloseRequested;
  }
}

void ScreenList::Add(const ScreenPtr& screen, std::int32_t priority) {
  entries_.emplace_back(screen, priority);
  dirty_ = true;
}

void ScreenList::Sort(bool hold) {
  if (current_ && current_->groupState == ScreenBase::kGroupFinished) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == current_; });
    if (it != entries_.end()) entries_.erase(it);
    current_->lifeFlags |= ScreenBase::kCloseRequested;
    current_.reset();
  }
  if (entries_.empty()) return;
  if (dirty_) {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    dirty_ = false;
  }
  if (hold) {
    if (current_) {
      if (current_->groupState == ScreenBase::kGroupNone) {
        current_->groupState = ScreenBase::kGroupDisplaced;
        current_->lifeFlags |= ScreenBase::kCloseRequested;
      }
      current_.reset();
    }
    return;
  }
  const ScreenPtr& highest = entries_.back().first;
  if (highest == current_) return;
  if (current_ && current_->groupState == ScreenBase::kGroupNone) {
    current_->groupState = ScreenBase::kGroupDisplaced;
    current_->lifeFlags |= ScreenBase::kCloseRequested;
  }
  current_ = highest;
  layer_.Queue(current_);
}

void ScreenGroup::SetOwner(std::shared_ptr<ScreenGroup> group) { GroupOwner() = std::move(group); }
ScreenGroup* ScreenGroup::Instance() { return GroupOwner().get(); }

void ScreenGroup::AddScreen(const ScreenPtr& screen, std::int32_t priority, std::int32_t layer) {
  ScreenManager* manager = ScreenManager::Instance();
  if (!screen || !manager || layer < 0 || layer >= ScreenManager::kLayerCount) return;
  auto& list = lists_[static_cast<std::size_t>(layer)];
  if (!list) list = std::make_shared<ScreenList>(manager->Layer(layer));
  list->Add(screen, priority);
}

ScreenPtr ScreenGroup::FindScreen(std::int32_t kind, std::int32_t layer) const {
  if (layer < 0 || layer >= ScreenManager::kLayerCount || !lists_[static_cast<std::size_t>(layer)]) return nullptr;
  for (const auto& [screen, priority] : lists_[static_cast<std::size_t>(layer)]->Entries())
    if (screen->groupKind == kind) return screen;
  return nullptr;
}

std::size_t ScreenGroup::Count(std::int32_t layer) const {
  if (layer < 0 || layer >= ScreenManager::kLayerCount || !lists_[static_cast<std::size_t>(layer)]) return 0;
  return lists_[static_cast<std::size_t>(layer)]->Entries().size();
}

void ScreenGroup::Refresh() {
  if (!enabled) return;
  for (auto& list : lists_)
    if (list) list->Sort(holdCount_ != 0);
}
