#pragma once
// PrivacyNoticeHolder: shows the privacy notice until the player accepts it, at most once per run;
// once it is accepted, each call starts the consent check (unless the compliance restrictions
// forbid the consent flow). One holder at a time.
#include <cstdint>

class PrivacyNoticeHolder {
 public:
  // Hub placement of the privacy pop-up.
  static constexpr std::int32_t kPopUpPriority = 40;
  static constexpr std::int32_t kPopUpLayer = 2;

  PrivacyNoticeHolder();
  ~PrivacyNoticeHolder();
  PrivacyNoticeHolder(const PrivacyNoticeHolder&) = delete;
  PrivacyNoticeHolder& operator=(const PrivacyNoticeHolder&) = delete;
  // The holder while it lives; null otherwise.
  static PrivacyNoticeHolder* Instance();

  void ShowIfNeeded();
  bool Queued() const { return queued_; }
  // A progress reset: the notice may be queued again in this run.
  void AllowAgain() { queued_ = false; }

 private:
  bool queued_ = false;
};
