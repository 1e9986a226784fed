#pragma once
// Base64 (RFC 4648 standard alphabet, "=" padding).
#include <string>
#include <string_view>

namespace sdkutils {

inline constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

enum Base64Result : int {
  kBase64Done = 0,
  kBase64SameObject = 1,  // input and output are the same object
  kBase64BadLength = 2,   // length not a multiple of 4
  kBase64BadChar = 3,     // a character other than a letter, digit, "+", "/" or "="
};

// The alphabet index of a character (0 to 63), -1 for anything else ("=" included).
int Base64Index(char c);

std::string Base64Encode(std::string_view bytes);

// Checks the text's length and characters, then decodes it into the output.
int Base64Decode(const std::string& text, std::string& output);

// Decodes up to the first "=" or the first character outside the alphabet, without any check.
std::string Base64DecodeUnchecked(std::string_view text);

}  // namespace sdkutils
