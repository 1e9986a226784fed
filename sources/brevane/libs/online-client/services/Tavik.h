#pragma once
// The cloud-storage service's client: key-value data by credential and key, the player's profile,
// its visibility, profile queries, matchers and profile statistics. One request per operation;
// every variable piece of a path or a parameter text is percent-encoded and left out, with its
// prefix, when empty.
//
// A read hands back the answer body as a buffer allocated with new[] (the caller frees it with
// delete[]; none for an empty body) and its size; after a failed send the body is the failure text
// (the status in decimal). Nothing is cached and nothing is logged.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "online-client/services/BaseServiceManager.h"

class Tavik : public BaseServiceManager {
 public:
  // The visibility texts by index; index 4 sends no visibility at all. A constant table: it exists
  // before any thread starts.
  static constexpr std::array<std::string_view, 5> VisibilityNames = {"private", "public", "public_write", "restricted",
                                                                      ""};
  static constexpr bool IsVisibility(std::int32_t visibility) {
    return visibility >= 0 && visibility < static_cast<std::int32_t>(VisibilityNames.size());
  }

  // The client of the service at the host address the locator gave.
  Tavik(vtwebtools::VtWebTools& http, const std::string& host, const std::string& clientId);
  ~Tavik() override;

  // Key-value data (the visibility must be an index of VisibilityNames).
  std::int32_t SetData(const std::string& token, const std::string& key, const std::string& data,
                       const std::string& credential, std::int32_t visibility, const NyraRequest* origin);
  // As SetData, conditional on "If-Match" when the e-tag is not empty.
  std::int32_t SetDataWithEtag(const std::string& token, const std::string& key, const std::string& etag,
                               const std::string& data, const std::string& credential, std::int32_t visibility,
                               const NyraRequest* origin);
  std::int32_t GetDataWithToken(const std::string& token, const std::string& key, std::uint8_t*& data,
                                std::int32_t& size, const std::string& credential, const NyraRequest* origin);
  // As GetDataWithToken, conditional on "If-None-Match" when the e-tag is not empty (304: unchanged).
  std::int32_t GetDataWithEtag(const std::string& token, const std::string& key, const std::string& etag,
                               std::uint8_t*& data, std::int32_t& size, const std::string& credential,
                               const NyraRequest* origin);
  // Always the caller's own key.
  std::int32_t DeleteData(const std::string& token, const std::string& key, const NyraRequest* origin);

  // The profile.
  std::int32_t SetProfile(const std::string& token, const std::string& object, std::int32_t visibility,
                          const std::string& credential, const std::string& selector, const std::string& operation,
                          const NyraRequest* origin);
  std::int32_t GetProfile(const std::string& token, const std::string& credential, std::uint8_t*& data,
                          std::int32_t& size, const std::string& selector, const std::string& includeFields,
                          const NyraRequest* origin);
  // Always the caller's own profile.
  std::int32_t DeleteProfile(const std::string& token, const NyraRequest* origin);

  // Visibility, queries, matchers and statistics.
  std::int32_t SetProfileVisibilityOperation(const std::string& token, const std::string& operation,
                                             const std::string& visibility, const NyraRequest* origin);
  std::int32_t SetProfileVisibility(const std::string& token, const std::string& visibility, const NyraRequest* origin);
  std::int32_t SetProfileSelectorVisibility(const std::string& token, const std::string& selector,
                                            const std::string& visibility, const NyraRequest* origin);
  std::int32_t GetProfileVisibility(const std::string& token, std::uint8_t*& data, std::int32_t& size,
                                    const NyraRequest* origin);
  std::int32_t GetProfiles(const std::string& token, std::uint8_t*& data, std::int32_t& size,
                           const std::string& credentials, const std::string& includeFields, const NyraRequest* origin);
  std::int32_t CreateMatcher(const std::string& token, const std::string& name, const std::string& condition,
                             const NyraRequest* origin);
  // The limit is sent only when not 0; the further fields follow in name order.
  std::int32_t GetMatches(const std::string& token, const std::string& name, std::uint8_t*& data, std::int32_t& size,
                          std::uint32_t limit, const std::string& includeFields,
                          const std::map<std::string, std::string>* extraFields, const NyraRequest* origin);
  std::int32_t DeleteMatcher(const std::string& token, const std::string& name, const NyraRequest* origin);
  std::int32_t GetMatchers(const std::string& token, std::uint8_t*& data, std::int32_t& size,
                           const NyraRequest* origin);
  std::int32_t GetProfilesByLocation(const std::string& token, std::uint8_t*& data, std::int32_t& size,
                                     const std::string& credential, const std::string& profileName,
                                     const NyraRequest* origin);
  std::int32_t PostProfileStats(const std::string& token, const std::string& clusters, const std::string& credential,
                                const NyraRequest* origin);

  // The parameter text of a matcher query, after the token: the limit, the fields, the further
  // fields (each name and value encoded; an empty value sends the name alone).
  static void AppendMatchesParams(std::string& text, std::uint32_t limit, const std::string& includeFields,
                                  const std::map<std::string, std::string>* extraFields);
};
