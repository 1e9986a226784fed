#include "vtwebtools/Redaction.h"

#include <strings.h>

#include <array>

namespace vtwebtools {
namespace {

constexpr std::array<std::string_view, 9> kSecretNames = {"access_token", "refresh_token", "password",
                                                          "credential",   "Authorization", "token",
                                                          "secret",       "nonce",         "transfer_code"};

bool IsWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The closing bracket that a bracket right before i asks for: "]" after '[', "%5D" after its
// percent-encoded form; empty when no bracket opens there.
std::string_view ClosingBracketFor(std::string_view text, std::size_t i) {
  if (i >= 1 && text[i - 1] == '[') return "]";
  if (i >= 3 && SameText(text.substr(i - 3, 3), "%5B")) return "%5D";
  return {};
}

// The length of the secret key that starts at i, or 0: a secret name standing as a whole word, or
// in brackets as form fields nest them ("user[password]", "user%5Bpassword%5D"), the closing
// bracket included.
std::size_t SecretKeyAt(std::string_view text, std::size_t i) {
  const std::string_view closing = ClosingBracketFor(text, i);
  if (closing.empty() && i > 0 && IsWordChar(text[i - 1])) return 0;
  for (std::string_view name : kSecretNames) {
    if (i + name.size() > text.size() || !SameText(text.substr(i, name.size()), name)) continue;
    std::size_t end = i + name.size();
    if (end < text.size() && IsWordChar(text[end])) continue;
    if (!closing.empty() && SameText(text.substr(end, closing.size()), closing)) end += closing.size();
    return end - i;
  }
  return 0;
}

// The end of a quoted value whose opening quote (a '"' or an escaped '\"') ends at start: the
// position of its closing quote, or the end of the text.
std::size_t QuotedValueEnd(std::string_view text, std::size_t start, bool escapedQuotes) {
  for (std::size_t i = start; i < text.size(); ++i) {
    if (escapedQuotes) {
      if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') return i;
      if (text[i] == '\\') ++i;
    } else {
      if (text[i] == '\\') {
        ++i;
      } else if (text[i] == '"') {
        return i;
      }
    }
  }
  return text.size();
}

std::size_t RunEnd(std::string_view text, std::size_t start, std::string_view stops) {
  std::size_t i = start;
  while (i < text.size() && stops.find(text[i]) == std::string_view::npos) ++i;
  return i;
}

}  // namespace

bool IsSecretName(std::string_view name) {
  for (std::string_view secret : kSecretNames) {
    if (SameText(name, secret)) return true;
  }
  return false;
}

std::string RedactHeaderValue(std::string_view name, std::string_view value) {
  return IsSecretName(name) ? std::string() : RedactSecrets(value);
}

std::string RedactSecrets(std::string_view input) {
  std::string text(input);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = SecretKeyAt(text, i);
    if (length == 0) {
      ++i;
      continue;
    }
    std::size_t j = i + length;
    // A JSON key: the name closes with '"', or with '\"' inside an escaped JSON text.
    bool jsonKey = false;
    bool escapedJson = false;
    if (j < text.size() && text[j] == '"') {
      jsonKey = true;
      ++j;
    } else if (j + 1 < text.size() && text[j] == '\\' && text[j + 1] == '"') {
      jsonKey = escapedJson = true;
      j += 2;
    }
    const std::size_t nameEnd = j;
    while (j < text.size() && IsBlank(text[j])) ++j;
    if (j >= text.size() || (text[j] != '=' && text[j] != ':')) {
      i += length;
      continue;
    }
    // Blanks before an '=' mark a written-out setting ("password = x") rather than a query.
    const bool spaced = j != nameEnd;
    const char separator = text[j++];
    // In a query or form text a blank ends the (then empty) value; elsewhere the value starts after
    // the blanks.
    if (jsonKey || separator == ':' || spaced) {
      while (j < text.size() && IsBlank(text[j])) ++j;
    }

    std::size_t start = j;
    std::size_t end = j;
    if (!jsonKey && separator == '=') {
      // A query or form value; a quote ends it (the URL may stand inside a JSON text). A written-out
      // setting's value may hold blanks, so it runs on to the end of the line.
      end = RunEnd(text, j, spaced ? "&;#\r\n\"\\" : "&;# \t\r\n\"\\");
    } else if (j < text.size() && text[j] == '"') {
      start = j + 1;
      end = QuotedValueEnd(text, start, false);
    } else if (j + 1 < text.size() && text[j] == '\\' && text[j + 1] == '"') {
      start = j + 2;
      end = QuotedValueEnd(text, start, true);
    } else if (jsonKey) {
      // A JSON number or literal, up to the next member or the end of the line.
      end = RunEnd(text, j, escapedJson ? ",}]\\\r\n" : ",}]\r\n");
    } else {
      // A header line: the rest of the line.
      end = RunEnd(text, j, "\r\n");
    }
    text.erase(start, end - start);
    i = start;
  }
  return text;
}

}  // namespace vtwebtools
