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

#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraTaskArgs.h"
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

  // The arguments of the queued public calls, one struct per operation (NyraTaskArgs): the public
  // call queues its struct and the operation table's row reads the same struct back. The names of
  // the members in the task's parameters (the request handlers read those they share under the
  // same names):
  static constexpr char kLeaderboardNameKey[] = "leaderboard_name";
  static constexpr char kAscendingKey[] = "isAscendent";
  static constexpr char kForEntryIdKey[] = "for_entry_id";
  static constexpr char kEntryNameKey[] = "entry_name";
  static constexpr char kAroundMeKey[] = "around_me";
  static constexpr char kForCredentialKey[] = "for_credential";
  static constexpr char kDisplayNameKey[] = "display_name";
  static constexpr char kScoreKey[] = "score";
  static constexpr char kReplaceScoreIfKey[] = "replaceScoreIf";
  static constexpr char kExpirationDateKey[] = "expiration_date";
  static constexpr char kExpirationDurationKey[] = "expiration_duration";

  // Op 2001.
  struct PageArgs {
    std::int32_t accountType = 0;
    std::string leaderboardName;
    bool isAscendent = false;
    std::int32_t offset = 0;
    std::int32_t limit = 0;
    std::string forEntryId;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(
          Field(NyraParameterNames::kAccountType, &PageArgs::accountType),
          Field(kLeaderboardNameKey, &PageArgs::leaderboardName), Field(kAscendingKey, &PageArgs::isAscendent),
          Field(NyraParameterNames::kOffset, &PageArgs::offset), Field(NyraParameterNames::kLimit, &PageArgs::limit),
          Field(kForEntryIdKey, &PageArgs::forEntryId));
    }
  };
  // Op 2002.
  struct AroundEntryArgs {
    std::int32_t accountType = 0;
    std::string leaderboardName;
    std::string entryName;
    bool isAscendent = false;
    std::int32_t limit = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &AroundEntryArgs::accountType),
                             Field(kLeaderboardNameKey, &AroundEntryArgs::leaderboardName),
                             Field(kEntryNameKey, &AroundEntryArgs::entryName),
                             Field(kAscendingKey, &AroundEntryArgs::isAscendent),
                             Field(NyraParameterNames::kLimit, &AroundEntryArgs::limit));
    }
  };
  // Op 2003.
  struct AroundMeArgs {
    std::int32_t accountType = 0;
    std::string leaderboardName;
    bool isAscendent = false;
    std::int32_t limit = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &AroundMeArgs::accountType),
                             Field(kLeaderboardNameKey, &AroundMeArgs::leaderboardName),
                             Field(kAscendingKey, &AroundMeArgs::isAscendent),
                             Field(NyraParameterNames::kLimit, &AroundMeArgs::limit));
    }
  };
  // Op 2004.
  struct ClearArgs {
    std::int32_t accountType = 0;
    std::string leaderboardName;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &ClearArgs::accountType),
                             Field(kLeaderboardNameKey, &ClearArgs::leaderboardName));
    }
  };
  // Op 2005.
  struct FriendsArgs {
    std::int32_t accountType = 0;
    std::string leaderboardName;
    bool isAscendent = false;
    std::int32_t limit = 0;
    std::int32_t offset = 0;
    bool aroundMe = false;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(
          Field(NyraParameterNames::kAccountType, &FriendsArgs::accountType),
          Field(kLeaderboardNameKey, &FriendsArgs::leaderboardName), Field(kAscendingKey, &FriendsArgs::isAscendent),
          Field(NyraParameterNames::kLimit, &FriendsArgs::limit),
          Field(NyraParameterNames::kOffset, &FriendsArgs::offset), Field(kAroundMeKey, &FriendsArgs::aroundMe));
    }
  };
  // Ops 2007 (PostArgs) and 2006 (PostForCredentialArgs); the extra query fields travel in the
  // task's slot 1.
  struct PostArgs {
    std::int32_t accountType = 0;
    std::string leaderboardName;
    std::string displayName;
    std::int32_t score = 0;
    bool isAscendent = false;
    std::string replaceScoreIf;
    std::string expirationDate;
    std::string expirationDuration;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(
          Field(NyraParameterNames::kAccountType, &PostArgs::accountType),
          Field(kLeaderboardNameKey, &PostArgs::leaderboardName), Field(kDisplayNameKey, &PostArgs::displayName),
          Field(kScoreKey, &PostArgs::score), Field(kAscendingKey, &PostArgs::isAscendent),
          Field(kReplaceScoreIfKey, &PostArgs::replaceScoreIf), Field(kExpirationDateKey, &PostArgs::expirationDate),
          Field(kExpirationDurationKey, &PostArgs::expirationDuration));
    }
  };
  struct PostForCredentialArgs {
    std::int32_t accountType = 0;
    std::string leaderboardName;
    std::string forCredential;
    std::string entryName;
    std::string displayName;
    std::int32_t score = 0;
    bool isAscendent = false;
    std::string replaceScoreIf;
    std::string expirationDate;
    std::string expirationDuration;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &PostForCredentialArgs::accountType),
                             Field(kLeaderboardNameKey, &PostForCredentialArgs::leaderboardName),
                             Field(kForCredentialKey, &PostForCredentialArgs::forCredential),
                             Field(kEntryNameKey, &PostForCredentialArgs::entryName),
                             Field(kDisplayNameKey, &PostForCredentialArgs::displayName),
                             Field(kScoreKey, &PostForCredentialArgs::score),
                             Field(kAscendingKey, &PostForCredentialArgs::isAscendent),
                             Field(kReplaceScoreIfKey, &PostForCredentialArgs::replaceScoreIf),
                             Field(kExpirationDateKey, &PostForCredentialArgs::expirationDate),
                             Field(kExpirationDurationKey, &PostForCredentialArgs::expirationDuration));
    }
  };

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
