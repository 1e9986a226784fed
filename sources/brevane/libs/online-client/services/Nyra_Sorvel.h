#pragma once
// Front-end of the leaderboard service: pages of entries, the entries around one or around the
// player, friends' and nearby boards, buckets, posting, deleting and clearing scores. Its client is
// Sorvel. Each operation authorises its scopes in order ("leaderboard_ro", "leaderboard",
// "leaderboard_override", "leaderboard_clear", "social"); the first refusal ends it, nothing sent.
// Its operations take the two forms NyraFrontEnd describes; ops 2008 to 2011 have only the request
// form. A read stores its records in the request whatever the send gave (none after a failure).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/NyraRequest.h"
#include "online-client/services/NyraServiceFrontEnd.h"

class Sorvel;

class Nyra_Sorvel : public NyraServiceFrontEnd {
 public:
  explicit Nyra_Sorvel(std::weak_ptr<NyraContext> client);
  ~Nyra_Sorvel() override;

  // The leaderboard client, null before the lazy start made it.
  std::shared_ptr<Sorvel> SorvelClient();

  // Request handlers.
  virtual std::int32_t HandleGetLeaderboardPage(NyraRequest& request);
  virtual std::int32_t HandleGetLeaderboardAroundEntry(NyraRequest& request);
  virtual std::int32_t HandleGetLeaderboardAroundMe(NyraRequest& request);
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
  virtual std::int32_t GetLeaderboardAroundMe(std::int32_t accountType, const std::string& leaderboardName,
                                              std::vector<NyraResponse>* resultList, bool isAscendent,
                                              std::int32_t limit, bool async, const NyraCallback& callback,
                                              void* userData);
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

 protected:
  std::shared_ptr<BaseServiceManager> MakeServiceClient(vtwebtools::VtWebTools& http, const std::string& host,
                                                        const std::string& clientId) override;

 private:
  using Work = std::function<std::int32_t(Sorvel&, const std::string& token)>;
  using ReadWork =
      std::function<std::int32_t(Sorvel&, const std::string& token, std::uint8_t*& body, std::int32_t& bodyLength)>;
  // A handler's work past its opening: the scopes authorised in order through the request (the
  // token of the last one is used), then the work; the result is stored in the request.
  std::int32_t Run(NyraRequest& request, std::initializer_list<const char*> scopes, const Work& work);
  // A read handler: the same, the answer's records stored in the request (none after a failure)
  // and the parse's code after a delivered answer.
  std::int32_t Read(NyraRequest& request, std::initializer_list<const char*> scopes, const ReadWork& work);
  // A public call: the login (-19, before the queued form), the queued form, else the scopes
  // authorised in order and the work with the account type's token.
  std::int32_t Call(std::int32_t accountType, bool async, std::initializer_list<const char*> scopes,
                    const std::function<std::int32_t()>& queue, const Work& work);
  // A public read: the same, the answer's records appended to the caller's list.
  std::int32_t CallRead(std::int32_t accountType, bool async, std::initializer_list<const char*> scopes,
                        std::vector<NyraResponse>* resultList, const std::function<std::int32_t()>& queue,
                        const ReadWork& work);
};
