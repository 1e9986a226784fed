#include "Inbox/InboxMessages.h"

namespace {
InboxMessages* g_inbox = nullptr;
}  // namespace

InboxMessages::InboxMessages() { g_inbox = this; }

InboxMessages::~InboxMessages() {
  if (g_inbox == this) g_inbox = nullptr;
}

InboxMessages* InboxMessages::Instance() { return g_inbox; }

void InboxMessages::Init() {
  categories_[kInboxCategory];
  categories_[kSecuredCategory];
}

const std::vector<std::string>* InboxMessages::Category(std::int32_t category) const {
  const auto found = categories_.find(category);
  return found == categories_.end() ? nullptr : &found->second;
}
