/*
 * Turns texts from web pages, the news server and the disk into checked values, and builds the
 * posting page, the log texts and escaped addresses. The functions keep no state between calls,
 * and the readers answer refused input with a fallback value instead of an error. Reward contents
 * and request bodies are both cut up by Split; a request body then goes through SplitPostBody and
 * ScriptStringLiteral into the page that BuildAutoSubmitPage returns.
 */
#include "promotion/InGameBrowserTexts.h"

#include <json/value.h>

#include <cstdint>
#include <limits>

#include "vtwebtools/Json.h"

namespace {

bool IsPrintableAscii(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

// Gives one part more than there are separators, so the result is never empty and callers may read
// part 0 unchecked: "a::b" gives "a", "" and "b". The parts are views into the text and must not
// outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// The query fields whose values are identities or encrypted identities.
bool IsMaskedField(std::string_view name) {
  // Names must match whole and in this case.
  static constexpr std::string_view kMasked[] = {"anonymous", "fbid",    "vtliveusername", "gcid", "idfa", "idfv",
                                                 "clientid",  "extra_4", "initial_hbr_id", "ndid", "data"};
  for (std::string_view masked : kMasked)
    if (name == masked) return true;
  return false;
}

}  // namespace

RewardOutcome ParseRewardContent(std::string_view content) {
  RewardOutcome outcome;
  if (content.empty()) {
    outcome.call = true;
    return outcome;
  }
  // The untouched outcome has call false, so a refused content never reaches the reward callback.
  if (content.size() > kMaxRewardContentBytes || !IsPrintableAscii(content)) return outcome;
  const std::vector<std::string_view> parts = Split(content, ':');
  if (parts.size() == 1) {
    outcome = {true, std::string(parts[0]), true};
  } else if (parts.size() == 3 && parts[1] == "delivered") {
    outcome = {true, std::string(parts[0]), parts[2] == "1"};
  }
  return outcome;
}

// Text over the cap is refused whole, not shortened, and the caller cannot tell a refusal from a
// page that gave an empty result.
std::string ModalResultText(std::string_view rest) {
  if (rest.size() > kMaxModalResultBytes || !IsPrintableAscii(rest)) return {};
  return std::string(rest);
}

NewsAnswer ReadNewsAnswer(std::string_view body, std::string_view member) {
  // Every refusal answers a blank record: nothing of a refused answer reaches the caller.
  if (body.size() > kMaxNewsAnswerBytes) return {};
  Json::Value root;
  // The object test has to precede the member lookups, which jsoncpp allows by name only on an
  // object or null.
  if (vtwebtools::JsonReader::ParseStrict(root, body) != 0 || !root.isObject()) return {};
  // A missing member reads as null, so it fails the type test just as a wrong type does.
  const Json::Value& success = root["success"];
  if (!success.isBool()) return {};
  NewsAnswer answer;
  answer.valid = true;
  // A server's refusal is still a valid answer: success stays false, value stays 0, and a message
  // that is no string is left empty.
  if (!success.asBool()) {
    const Json::Value& message = root["message"];
    if (message.isString()) answer.message = message.asString();
    return answer;
  }
  const Json::Value& value = root[std::string(member)];
  // An integer written as such: a real (3.0) or a number past the signed range is no count.
  if ((value.type() != Json::intValue && value.type() != Json::uintValue) || !value.isInt64()) return {};
  const std::int64_t number = value.asInt64();
  if (number < 0 || number > std::numeric_limits<std::int32_t>::max()) return {};
  answer.success = true;
  answer.value = static_cast<int>(number);
  return answer;
}

int ReadLastNewsIndex(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kMaxLastNewsIndexBytes) return 0;
  std::int64_t value = 0;
  for (char c : bytes) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    // Tested after each digit, so the 64-bit value cannot overflow however many digits follow:
    // "2147483647" is accepted, "2147483648" gives 0. A trailing newline also turns the whole text
    // into 0.
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return static_cast<int>(value);
}

// "a=1&b=x=y&&c" gives (a, 1), (b, xy) and (c, empty). Order and repeated names are kept.
std::vector<std::pair<std::string, std::string>> SplitPostBody(std::string_view body) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (std::string_view part : Split(body, '&')) {
    if (part.empty()) continue;
    const std::vector<std::string_view> pieces = Split(part, '=');
    std::string value;
    for (std::size_t i = 1; i < pieces.size(); ++i) value.append(pieces[i]);
    fields.emplace_back(std::string(pieces[0]), std::move(value));
  }
  return fields;
}

std::string ScriptStringLiteral(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  const auto unicodeEscape = [&out](unsigned code) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(code >> shift) & 0xF]);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      // An HTML parser ends the script element at a closing tag even inside a script string, so
      // escaping for the script language alone would not do.
      case '<':
      case '>':
      case '&':
      case '\'':
        unicodeEscape(byte);
        break;
      default:
        // U+2028 and U+2029 end a line inside a script's string in older engines.
        if (byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          unicodeEscape(static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
          // With the loop's own step this passes all three bytes of the character.
          i += 2;
        } else if (byte < 0x20 || byte == 0x7F) {
          unicodeEscape(byte);
        } else {
          // Other UTF-8 bytes go through unchanged, which relies on the page declaring utf-8 as
          // its charset.
          out.push_back(static_cast<char>(byte));
        }
    }
  }
  out.push_back('"');
  return out;
}

// The fields become an array of pairs, "a=1&b=2" giving [["a","1"],["b","2"]], so repeated names
// survive. An empty body gives [] and a form without inputs.
std::string BuildAutoSubmitPage(std::string_view url, std::string_view body) {
  std::string fields = "[";
  bool first = true;
  for (const auto& [name, value] : SplitPostBody(body)) {
    if (!first) fields.push_back(',');
    first = false;
    fields += "[" + ScriptStringLiteral(name) + "," + ScriptStringLiteral(value) + "]";
  }
  fields.push_back(']');
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><script>\n"
         "(function () {\n"
         "  var action = " +
         ScriptStringLiteral(url) +
         ";\n"
         "  var fields = " +
         fields +
         ";\n"
         "  var form = document.createElement('form');\n"
         "  form.method = 'post';\n"
         "  form.action = action;\n"
         "  for (var i = 0; i < fields.length; i++) {\n"
         "    var input = document.createElement('input');\n"
         "    input.type = 'hidden';\n"
         "    input.name = fields[i][0];\n"
         "    input.value = fields[i][1];\n"
         "    form.appendChild(input);\n"
         "  }\n"
         "  document.body.appendChild(form);\n"
         "  form.submit();\n"
         "})();\n"
         "</script></body></html>";
}

std::string MaskedQuery(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start <= text.size()) {
    // Splitting at "?" as well frees the first field from the address before it: "page?gcid=5&x=1"
    // becomes "page?gcid=***&x=1".
    std::size_t end = text.find_first_of("&?", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view field = text.substr(start, end - start);
    const std::size_t equals = field.find('=');
    // An empty value is left as it is, so the log still shows that the field was not filled.
    if (equals != std::string_view::npos && equals + 1 < field.size() && IsMaskedField(field.substr(0, equals))) {
      out.append(field.substr(0, equals + 1));
      out += "***";
    } else {
      out.append(field);
    }
    if (end == text.size()) break;
    out.push_back(text[end]);
    start = end + 1;
  }
  return out;
}

std::string PercentEscaped(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // "%" is not in the set, so an address already escaped is not escaped twice: "%20" stays, while
  // a blank becomes "%20".
  static constexpr std::string_view kEscaped = "\"<>\\^`{|}";
  std::string out;
  out.reserve(url.size());
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || kEscaped.find(c) != std::string_view::npos) {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}
