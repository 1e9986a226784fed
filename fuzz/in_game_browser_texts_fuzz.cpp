// The in-game browser's readers of outside bytes: the reward content and the modal result a page
// navigates to, the news answers and the last-news-index file, and the posting page built from a
// request body. The first byte picks the reader; the rest is the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "promotion/InGameBrowserTexts.h"
#include "fuzz_check.h"

namespace {

bool IsPrintableAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 5) {
    case 0: {
      const RewardOutcome reward = ParseRewardContent(input);
      if (input.empty()) fuzz::Check(reward.call && reward.id.empty() && !reward.delivered);
      if (reward.call && !input.empty()) {
        fuzz::Check(reward.id.find(':') == std::string::npos && input.rfind(reward.id, 0) == 0);
        fuzz::Check(input.size() <= kMaxRewardContentBytes);
      }
      break;
    }
    case 1: {
      const std::string result = ModalResultText(input);
      fuzz::Check(result.empty() || result == input);
      fuzz::Check(IsPrintableAscii(result) && result.size() <= kMaxModalResultBytes);
      break;
    }
    case 2:
    case 3: {
      const NewsAnswer answer = ReadNewsAnswer(input, data[0] % 5 == 2 ? "unread" : "current-id");
      if (!answer.valid) fuzz::Check(!answer.success && answer.value == 0 && answer.message.empty());
      fuzz::Check(answer.value >= 0);
      if (answer.success) fuzz::Check(answer.valid && answer.message.empty());
      if (input.size() > kMaxNewsAnswerBytes) fuzz::Check(!answer.valid);
      break;
    }
    default: {
      const int index = ReadLastNewsIndex(input);
      fuzz::Check(index >= 0);
      if (index > 0)
        fuzz::Check(std::to_string(index).size() <= input.size() && input.size() <= kMaxLastNewsIndexBytes);
      // The same bytes as a request body: the page's one script ends where the page ends it.
      const std::string page = BuildAutoSubmitPage(input, input);
      fuzz::Check(Count(page, "</script") == 1 && Count(page, "<script") == 1);
      fuzz::Check(Count(page, "<!--") == 0);
      break;
    }
  }
  return 0;
}
