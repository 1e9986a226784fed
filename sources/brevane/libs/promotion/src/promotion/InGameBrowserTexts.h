#pragma once
// The in-game browser's texts from outside and the texts it makes from them: reward and modal
// result addresses a page navigates to, the news server's answers, the last-news-index file, the
// page that posts a request body, and the query texts as the log may show them. Every reader checks
// type and size and gives the browser's fallback for anything else.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The longest reward content and modal result taken from an address (bytes).
inline constexpr std::size_t kMaxRewardContentBytes = 256;
inline constexpr std::size_t kMaxModalResultBytes = 2048;
// The longest news answer read (bytes), and the longest last-news-index file.
inline constexpr std::size_t kMaxNewsAnswerBytes = 4096;
inline constexpr std::size_t kMaxLastNewsIndexBytes = 16;

// What a reward content asks of the reward callback.
struct RewardOutcome {
  bool call = false;  // whether the callback is called at all
  std::string id;
  bool delivered = false;
};
// Empty content: called with ("", false). "id": (id, true). "id:delivered:1" / "id:delivered:<other>":
// (id, true) / (id, false). Any other shape, or content over the cap: no call.
RewardOutcome ParseRewardContent(std::string_view content);

// The result of a modal page (the address after its exit address): the text when it is printable
// ASCII within the cap, else the empty text.
std::string ModalResultText(std::string_view rest);

// A news answer: {"success": bool, <member>: integer, "message": text}.
struct NewsAnswer {
  bool valid = false;  // an object within the cap with a boolean "success" (and, when it is true,
                       // the member as an integer from 0 to INT32_MAX)
  bool success = false;
  int value = 0;        // the member's value when success
  std::string message;  // "message" when success is false and it is a string
};
NewsAnswer ReadNewsAnswer(std::string_view body, std::string_view member);

// The id in a last-news-index file: decimal digits only (up to INT32_MAX) within the cap; anything
// else counts as 0.
int ReadLastNewsIndex(std::string_view bytes);

// A request body's fields as the posting page sends them: split at "&", each part at "=", the first
// piece the name and the other pieces joined without separators the value (so "=" inside a value
// is dropped; nothing is percent-decoded). Empty parts are skipped.
std::vector<std::pair<std::string, std::string>> SplitPostBody(std::string_view body);
// A page whose script posts those fields as a form to the address. Every text enters the script as
// a JSON string with "<", ">", "&", quotes and line separators escaped, so no value ends the script
// or runs as code.
std::string BuildAutoSubmitPage(std::string_view url, std::string_view body);
// The text as a JSON string literal, safe inside a script element.
std::string ScriptStringLiteral(std::string_view text);

// A query or address as the log may show it: the values of the identity fields (the anonymous
// account, the social and platform ids, the advertising and vendor ids, the client id and the
// contact form's extras) and of an encrypted "data=" are replaced by "***".
std::string MaskedQuery(std::string_view text);

// The address with the bytes that may not stand in an address percent-escaped (UTF-8): controls,
// blanks, bytes outside ASCII and "\"<>\\^`{|}".
std::string PercentEscaped(std::string_view url);
