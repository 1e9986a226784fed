#pragma once
// The leaderboard service's client: one HTTPS request per operation on a board addressed by its
// sort direction and name ("/leaderboards/asc/NAME" or "/leaderboards/desc/NAME").
//
// Names and every text value are percent-encoded, and so are the names of a post's extra fields: a
// name holding "&" or "=" would otherwise forge parameters. Numbers are sent only from their
// threshold on (offsets from 0 or 1, limits and distances from 1, scores from 0). The reads hand
// back a copy of the answer's bytes (none for an empty answer; the caller frees it with delete[]).
// Nothing here logs a token.
#include <cstdint>
#include <map>
#include <string>

#include "online-client/services/BaseServiceManager.h"

class Sorvel : public BaseServiceManager {
 public:
  // Record kind of the answers.
  static constexpr std::int32_t kEntryRecord = 4;

  // What a post sends besides the token and its address.
  struct Post {
    std::string displayName;
    std::int32_t score = -1;
    std::string replaceScoreIf;
    std::string expirationDate;
    std::string expirationDuration;
    const std::map<std::string, std::string>* extraFields = nullptr;
  };

  // The client of the service at the host address the locator gave ("host:port").
  Sorvel(vtwebtools::VtWebTools& http, const std::string& host, const std::string& clientId);
  ~Sorvel() override;

  // "/leaderboards/", "asc" or "desc", then "/" and the encoded name (both left out for an empty
  // name).
  static std::string BoardAddress(bool ascending, const std::string& name);
  // The parameter items of a post after the token: score, display name, the replace condition, the
  // expiration date or else its duration, then the extra fields in name order.
  static void AppendPost(std::string& params, const Post& post);

  std::int32_t GetLeaderboardPage(const std::string& token, bool ascending, const std::string& name,
                                  std::int32_t offset, std::int32_t limit, const std::string& forEntryId,
                                  std::uint8_t*& body, std::int32_t& bodyLength, const NyraRequest* origin);
  std::int32_t GetLeaderboardAroundEntry(const std::string& token, bool ascending, const std::string& name,
                                         const std::string& entryName, std::int32_t limit, std::uint8_t*& body,
                                         std::int32_t& bodyLength, const NyraRequest* origin);
  std::int32_t GetLeaderboardAroundMe(const std::string& token, bool ascending, const std::string& name,
                                      std::int32_t limit, std::uint8_t*& body, std::int32_t& bodyLength,
                                      const NyraRequest* origin);
  // Always the descending board's address, whatever the board's direction.
  std::int32_t ClearLeaderboard(const std::string& token, const std::string& name, const NyraRequest* origin);
  std::int32_t GetLeaderboardFriends(const std::string& token, bool ascending, const std::string& name,
                                     std::int32_t offset, std::int32_t limit, bool aroundMe, std::uint8_t*& body,
                                     std::int32_t& bodyLength, const NyraRequest* origin);
  std::int32_t PostScoreForCredential(const std::string& token, bool ascending, const std::string& name,
                                      const std::string& entryName, const std::string& credential, const Post& post,
                                      const NyraRequest* origin);
  std::int32_t PostScore(const std::string& token, bool ascending, const std::string& name, const Post& post,
                         const NyraRequest* origin);
  std::int32_t DeleteMyScore(const std::string& token, bool ascending, const std::string& name,
                             const NyraRequest* origin);
  std::int32_t GetLeaderboardByLocation(const std::string& token, bool ascending, const std::string& name,
                                        std::int32_t offset, std::int32_t limit, bool aroundMe, std::int32_t distance,
                                        const std::string& profileName, std::uint8_t*& body, std::int32_t& bodyLength,
                                        const NyraRequest* origin);
  std::int32_t GetLeaderboardBuckets(const std::string& token, bool ascending, const std::string& name,
                                     std::int32_t offset, std::int32_t limit, bool tiebreak, const std::string& tier,
                                     std::uint8_t*& body, std::int32_t& bodyLength, const NyraRequest* origin);
  std::int32_t DeleteEntry(const std::string& token, bool ascending, const std::string& name,
                           const std::string& entryName, const NyraRequest* origin);

 private:
  ServiceRequestPtr NewRequest(std::int32_t opCode, std::int32_t method, const std::string& path,
                               const std::string& token, const NyraRequest* origin) const;
};
