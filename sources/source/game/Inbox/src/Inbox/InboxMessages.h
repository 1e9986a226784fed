#pragma once
// InboxMessages: the store of the player's inbox messages, kept by category. Init makes the two
// categories the inbox shows (the messages of the "inbox" transport and of the "secured" one);
// the messages themselves arrive with the online messaging. One store at a time.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class InboxMessages {
 public:
  // The messaging transports of the two categories.
  static constexpr std::int32_t kInboxCategory = 2;
  static constexpr std::int32_t kSecuredCategory = 3;

  InboxMessages();
  ~InboxMessages();
  InboxMessages(const InboxMessages&) = delete;
  InboxMessages& operator=(const InboxMessages&) = delete;
  // The store while it lives; null otherwise.
  static InboxMessages* Instance();

  // Makes the two categories, empty; categories that exist keep their messages.
  void Init();
  // The message identifiers of a category, or null when the category does not exist.
  const std::vector<std::string>* Category(std::int32_t category) const;
  std::size_t CategoryCount() const { return categories_.size(); }

 private:
  std::map<std::int32_t, std::vector<std::string>> categories_;
};
