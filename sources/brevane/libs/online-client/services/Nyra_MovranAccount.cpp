// The social front-end's account, wall, feed and trophy operations.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraTaskParameters.h"
#include "online-client/services/Movran.h"
#include "online-client/services/Nyra_Movran.h"
#include "online-client/services/Nyra_MovranFrame.h"

using NyraMovranFrame::Answer;
using NyraMovranFrame::CredentialOf;
using NyraMovranFrame::ListRead;
using NyraMovranFrame::Need;
using NyraMovranFrame::Number;
using NyraMovranFrame::Param;
using NyraMovranFrame::PublicRead;
using NyraMovranFrame::Text;
using NyraMovranFrame::Type;
using NyraMovranFrame::WellFormed;

namespace {

namespace Op = NyraOpCodes;

constexpr Param kUpdateAccountParams[] = {{NyraParameterNames::kUsername, Type::kString, Need::kOptional},
                                          {Nyra_Movran::kLanguageKey, Type::kString, Need::kOptional},
                                          {NyraParameterNames::kCountry, Type::kString, Need::kOptional}};
constexpr Param kCredentialParams[] = {{NyraParameterNames::kCredential, Type::kString, Need::kRequired}};
constexpr Param kStatusLineParams[] = {{"status_line", Type::kString, Need::kRequired}};
constexpr std::size_t kObjectTypes = Movran::SocialObjectTypeNames.size();
constexpr Param kPostToWallParams[] = {{"object_type", Type::kInteger, Need::kRequired, kObjectTypes},
                                       {"object_id", Type::kString, Need::kRequired},
                                       {"text", Type::kString, Need::kRequired},
                                       {Nyra_Movran::kLanguageKey, Type::kString, Need::kRequired}};
constexpr Param kGetWallParams[] = {{"object_type", Type::kInteger, Need::kRequired, kObjectTypes},
                                    {"object_id", Type::kString, Need::kRequired},
                                    {Nyra_Movran::kSortTypeKey, Type::kString, Need::kOptional},
                                    {Nyra_Movran::kLanguageKey, Type::kString, Need::kOptional}};
constexpr Param kGetFeedParams[] = {{NyraParameterNames::kCredential, Type::kString, Need::kRequired},
                                    {Nyra_Movran::kSortTypeKey, Type::kString, Need::kOptional},
                                    {Nyra_Movran::kLanguageKey, Type::kString, Need::kOptional},
                                    {NyraParameterNames::kConnectionType, Type::kInteger, Need::kOptional}};
constexpr Param kAddTrophyParams[] = {{"trophy_id", Type::kString, Need::kRequired}};
constexpr Param kGetTrophiesParams[] = {{NyraParameterNames::kCredential, Type::kString, Need::kRequired},
                                        {NyraParameterNames::kGame, Type::kString, Need::kRequired}};
constexpr Param kVoteParams[] = {{"object_id", Type::kString, Need::kRequired},
                                 {"activity_id", Type::kString, Need::kRequired},
                                 {"object_type", Type::kInteger, Need::kRequired, kObjectTypes},
                                 {"activity_type", Type::kString, Need::kOptional}};

constexpr char kSocialTrophies[] = "social_trophies";

// ---- The operations ----

constexpr Nyra_Movran::Operation kUpdateAccount{.opCode = Op::kUpdateAccount,
                                                .wellFormed = &WellFormed<kUpdateAccountParams>};
constexpr Nyra_Movran::Operation kGetAccount{.opCode = Op::kGetAccount,
                                             .wellFormed = &WellFormed<kCredentialParams>,
                                             .answer = Answer::kBytes,
                                             .handlerKind = Nyra_Movran::ResponseKind::kAccount,
                                             .publicRead = PublicRead::kWholeDocument,
                                             .publicKind = Nyra_Movran::ResponseKind::kAccounts};
constexpr Nyra_Movran::Operation kSetStatusLine{.opCode = Op::kSetStatusLine,
                                                .wellFormed = &WellFormed<kStatusLineParams>};
constexpr Nyra_Movran::Operation kPostToWall{.opCode = Op::kPostToWall, .wellFormed = &WellFormed<kPostToWallParams>};
constexpr Nyra_Movran::Operation kGetWall =
    ListRead(Op::kGetWall, &WellFormed<kGetWallParams>, Nyra_Movran::ResponseKind::kActivities);
constexpr Nyra_Movran::Operation kGetFeed =
    ListRead(Op::kGetFeed, &WellFormed<kGetFeedParams>, Nyra_Movran::ResponseKind::kActivities);
constexpr Nyra_Movran::Operation kAddTrophy{.opCode = Op::kAddTrophy,
                                            .wellFormed = &WellFormed<kAddTrophyParams>,
                                            .handlerScope = kSocialTrophies,
                                            .publicScope = kSocialTrophies};
constexpr Nyra_Movran::Operation kGetTrophies =
    ListRead(Op::kGetTrophies, &WellFormed<kGetTrophiesParams>, Nyra_Movran::ResponseKind::kTrophies);
constexpr Nyra_Movran::Operation kVoteWallActivity{.opCode = Op::kVoteWallActivity,
                                                   .wellFormed = &WellFormed<kVoteParams>};

}  // namespace

// ---- Accounts, walls, feeds and trophies ----

std::int32_t Nyra_Movran::HandleUpdateAccount(NyraRequest& request) {
  return Serve(request, kUpdateAccount, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.UpdateAccount(token, Text(p, NyraParameterNames::kUsername), Text(p, kLanguageKey),
                           Text(p, NyraParameterNames::kCountry), &request);
  });
}

std::int32_t Nyra_Movran::UpdateAccount(std::int32_t accountType, const std::string& username, const std::string& lang,
                                        const std::string& country, bool async, const NyraCallback& callback,
                                        void* userData) {
  return Call({kUpdateAccount, async, callback, userData}, UpdateAccountArgs{accountType, username, lang, country},
              [&](Movran& m, const std::string& token, std::string&) {
                return m.UpdateAccount(token, username, lang, country, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleGetAccount(NyraRequest& request) {
  return Serve(request, kGetAccount, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetAccount(a, token, Text(p, NyraParameterNames::kCredential), &request);
  });
}

std::int32_t Nyra_Movran::GetAccount(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                     std::int32_t targetAccountType, const std::string& targetUsername, bool async,
                                     const NyraCallback& callback, void* userData) {
  const TargetArgs args{accountType, targetAccountType, targetUsername};
  std::string credential;
  return Call(
      {kGetAccount, async, callback, userData, resultList, nullptr, CredentialOf(args, credential)}, args,
      [&](Movran& m, const std::string& token, std::string& a) { return m.GetAccount(a, token, credential, nullptr); });
}

std::int32_t Nyra_Movran::HandleSetStatusLine(NyraRequest& request) {
  return Serve(request, kSetStatusLine, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.SetStatusLine(token, Text(p, "status_line"), &request);
  });
}

std::int32_t Nyra_Movran::SetStatusLine(std::int32_t accountType, const std::string& statusLine, bool async,
                                        const NyraCallback& callback, void* userData) {
  return Call(
      {kSetStatusLine, async, callback, userData}, StatusLineArgs{accountType, statusLine},
      [&](Movran& m, const std::string& token, std::string&) { return m.SetStatusLine(token, statusLine, nullptr); });
}

std::int32_t Nyra_Movran::HandlePostToWall(NyraRequest& request) {
  return Serve(request, kPostToWall, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.PostToWall(Number(p, "object_type"), Text(p, "object_id"), token, Text(p, "text"), Text(p, kLanguageKey),
                        &request);
  });
}

std::int32_t Nyra_Movran::PostToWall(std::int32_t accountType, std::int32_t objectType, const std::string& objectId,
                                     const std::string& text, const std::string& language, bool async,
                                     const NyraCallback& callback, void* userData) {
  return Call({kPostToWall, async, callback, userData, nullptr, nullptr,
               Movran::InTable(Movran::SocialObjectTypeNames, objectType)},
              PostToWallArgs{{accountType, objectType, objectId}, text, language},
              [&](Movran& m, const std::string& token, std::string&) {
                return m.PostToWall(objectType, objectId, token, text, language, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleGetWall(NyraRequest& request) {
  return Serve(request, kGetWall, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetWall(a, Number(p, "object_type"), Text(p, "object_id"), token, Text(p, kSortTypeKey),
                     Text(p, kLanguageKey), &request);
  });
}

std::int32_t Nyra_Movran::GetWall(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                  std::int32_t objectType, const std::string& objectId, const std::string& sortType,
                                  const std::string& language, bool async, const NyraCallback& callback,
                                  void* userData) {
  return Call({kGetWall, async, callback, userData, resultList, nullptr,
               Movran::InTable(Movran::SocialObjectTypeNames, objectType)},
              WallArgs{{accountType, objectType, objectId}, sortType, language},
              [&](Movran& m, const std::string& token, std::string& a) {
                return m.GetWall(a, objectType, objectId, token, sortType, language, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleGetFeed(NyraRequest& request) {
  return Serve(request, kGetFeed, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetFeed(a, Text(p, NyraParameterNames::kCredential), token, Text(p, kSortTypeKey), Text(p, kLanguageKey),
                     Number(p, NyraParameterNames::kConnectionType), &request);
  });
}

std::int32_t Nyra_Movran::GetFeed(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                  std::int32_t connectionType, std::int32_t targetAccountType,
                                  const std::string& targetUsername, const std::string& language,
                                  const std::string& sortType, bool async, const NyraCallback& callback,
                                  void* userData) {
  // The player's own feed for an empty name or "me".
  std::string credential = NyraParameterNames::kMe;
  bool known = true;
  if (!targetUsername.empty() && targetUsername != NyraParameterNames::kMe)
    known = CredentialOf(targetAccountType, targetUsername, credential);
  return Call({kGetFeed, async, callback, userData, resultList, nullptr, known},
              FeedArgs{{{accountType, targetAccountType, targetUsername}, connectionType}, language, sortType},
              [&](Movran& m, const std::string& token, std::string& a) {
                return m.GetFeed(a, credential, token, sortType, language, connectionType, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleAddTrophy(NyraRequest& request) {
  return Serve(request, kAddTrophy, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.AddTrophy(NyraParameterNames::kMe, token, Text(p, "trophy_id"), &request);
  });
}

std::int32_t Nyra_Movran::AddTrophy(std::int32_t accountType, const std::string& trophyId, bool async,
                                    const NyraCallback& callback, void* userData) {
  return Call({kAddTrophy, async, callback, userData}, TrophyArgs{accountType, trophyId},
              [&](Movran& m, const std::string& token, std::string&) {
                return m.AddTrophy(NyraParameterNames::kMe, token, trophyId, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleGetTrophies(NyraRequest& request) {
  return Serve(request, kGetTrophies, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetTrophies(a, Text(p, NyraParameterNames::kCredential), token, Text(p, NyraParameterNames::kGame),
                         &request);
  });
}

std::int32_t Nyra_Movran::GetTrophies(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                      std::int32_t targetAccountType, const std::string& targetUsername,
                                      const std::string& game, bool async, const NyraCallback& callback,
                                      void* userData) {
  const TrophiesArgs args{{accountType, targetAccountType, targetUsername}, game};
  std::string credential;
  return Call({kGetTrophies, async, callback, userData, resultList, nullptr, CredentialOf(args, credential)}, args,
              [&](Movran& m, const std::string& token, std::string& a) {
                return m.GetTrophies(a, credential, token, game, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleVoteWallActivity(NyraRequest& request) {
  return Serve(request, kVoteWallActivity,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
                 return m.VoteWallActivity(Number(p, "object_type"), Text(p, "object_id"), token,
                                           Text(p, "activity_id"), Text(p, "activity_type"), &request);
               });
}

std::int32_t Nyra_Movran::VoteWallActivity(std::int32_t accountType, std::int32_t objectType,
                                           const std::string& objectId, const std::string& activityId,
                                           const std::string& activityType, bool async, const NyraCallback& callback,
                                           void* userData) {
  return Call({kVoteWallActivity, async, callback, userData, nullptr, nullptr,
               Movran::InTable(Movran::SocialObjectTypeNames, objectType)},
              VoteArgs{{accountType, objectType, objectId}, activityId, activityType},
              [&](Movran& m, const std::string& token, std::string&) {
                return m.VoteWallActivity(objectType, objectId, token, activityId, activityType, nullptr);
              });
}
