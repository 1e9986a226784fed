#pragma once
// The results every wrapper operation answers with, and the argument types of its operations. A
// result that is not a success carries the value false, 0 or the empty text beside its code.
#include <cstdint>
#include <string>

namespace consentwrapper {

inline constexpr const char* kVersion = "1.2.2";

// Result codes.
inline constexpr std::int32_t kSuccess = 0;
inline constexpr std::int32_t kNotInitialized = 1;
inline constexpr std::int32_t kAlreadyInitialized = 2;  // Initialize only
inline constexpr std::int32_t kServiceNotReady = 3;
inline constexpr std::int32_t kNotProvided = 4;  // the binding does not provide the operation
inline constexpr std::int32_t kInvalidNativeUiHandle = 5;

// The platform's native UI object the service presents its screens in; not owned.
using NativeUIHandle = void*;
// Byte-string texts; the empty text means that the value is not given.
using ApiKey = std::string;
using NoticeId = std::string;
using CountryCode = std::string;
using RegionCode = std::string;

struct Result {
  std::int32_t code = kSuccess;
};

struct BoolResult {
  bool value = false;
  std::int32_t code = kSuccess;
};

struct IntResult {
  std::int32_t value = 0;
  std::int32_t code = kSuccess;
};

struct StringResult {
  std::string value;
  std::int32_t code = kSuccess;
};

}  // namespace consentwrapper
