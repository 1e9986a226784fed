#pragma once
// Front-end of the leaderboard service: pages of entries, friends' boards, posting and clearing
// scores.
// Its operations take the two forms NyraFrontEnd describes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/NyraRequest.h"
#include "online-client/services/NyraServiceFrontEnd.h"

class Nyra_Sorvel : public NyraServiceFrontEnd {
 public:
  explicit Nyra_Sorvel(std::weak_ptr<NyraContext> client);
  ~Nyra_Sorvel() override;

  // Request handlers.
  virtual std::int32_t HandleGetLeaderboardPage(NyraRequest& request);
  virtual std::int32_t HandleGetLeaderboardAroundEntry(NyraRequest& request);
  virtual std::int32_t HandleGetLeaderboard(NyraRequest& request);
  virtual std::int32_t HandleClearLeaderboard(NyraRequest& request);
  virtual std::int32_t HandleGetLeaderboardFriends(NyraRequest& request);
  virtual std::int32_t HandlePostScoreForCredential(NyraRequest& request);
  virtual std::int32_t HandlePostScore(NyraRequest& request);
  virtual std::int32_t HandleDeleteMyScore(NyraRequest& request);
  virtual std::int32_t HandleGetLeaderboardByLocation(NyraRequest& request);
  virtual std::int32_t HandleGetLeaderboardBuckets(NyraRequest& request);
  virtual std::int32_t HandleDeleteEntry(NyraRequest& request);

  // Public calls.
  virtual std::int32_t GetLeaderboardPage(std::int32_t accountType, const std::string& leaderboardName,
                                          std::vector<NyraResponse>* resultList, bool isAscendent, std::int32_t offset,
                                          std::int32_t limit, const std::string& forEntryId, bool async,
                                          const NyraCallback& callback, void* userData);
  virtual std::int32_t GetLeaderboardAroundEntry(std::int32_t accountType, const std::string& leaderboardName,
                                                 std::vector<NyraResponse>* resultList, const std::string& entryName,
                                                 bool isAscendent, std::int32_t limit, bool async,
                                                 const NyraCallback& callback, void* userData);
  virtual std::int32_t GetLeaderboard(std::int32_t accountType, const std::string& leaderboardName,
                                      std::vector<NyraResponse>* resultList, bool isAscendent, std::int32_t limit,
                                      bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t ClearLeaderboard(std::int32_t accountType, const std::string& leaderboardName, bool async,
                                        const NyraCallback& callback, void* userData);
  virtual std::int32_t GetLeaderboardFriends(std::int32_t accountType, const std::string& leaderboardName,
                                             std::vector<NyraResponse>* resultList, bool isAscendent,
                                             std::int32_t limit, std::int32_t offset, bool aroundMe, bool async,
                                             const NyraCallback& callback, void* userData);
  virtual std::int32_t PostScoreForCredential(std::int32_t accountType, const std::string& leaderboardName,
                                              const std::string& forCredential, const std::string& entryName,
                                              const std::string& displayName, std::int32_t score, bool isAscendent,
                                              const std::string& replaceScoreIf, const std::string& expirationDate,
                                              const std::string& expirationDuration,
                                              std::map<std::string, std::string>* extraFields, bool async,
                                              const NyraCallback& callback, void* userData);
  virtual std::int32_t PostScore(std::int32_t accountType, const std::string& leaderboardName,
                                 const std::string& displayName, std::int32_t score, bool isAscendent,
                                 const std::string& replaceScoreIf, const std::string& expirationDate,
                                 const std::string& expirationDuration, std::map<std::string, std::string>* extraFields,
                                 bool async, const NyraCallback& callback, void* userData);
};
