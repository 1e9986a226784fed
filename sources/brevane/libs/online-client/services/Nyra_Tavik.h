#pragma once
// Front-end of the cloud-storage service: key-value data, the player's profile, its visibility and
// profile queries, and matchers. Its client is Tavik (made by the lazy start of the service call
// frame). Its operations take the two forms NyraFrontEnd describes.
//
// Credentials: "me" is the authorised account itself; a public call's forUsername other than
// empty or "me" names the credential of another player (the account type's name, ":", the name).
// Refused before anything is sent (-22): a visibility outside the indexes of
// Tavik::VisibilityNames, an account type of a named credential outside 0 to 22, and an empty value
// that would fill a required path piece of a write or a delete (the key, the matcher name, the
// credential or clusters of the statistics post, the credential of a public profile store).
//
// The reads hand their bytes out as buffers allocated with new[]; the caller frees them with
// delete[].
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <json/value.h>

#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraTaskArgs.h"
#include "online-client/services/NyraServiceFrontEnd.h"

class Tavik;

class Nyra_Tavik : public NyraServiceFrontEnd {
 public:
  explicit Nyra_Tavik(std::weak_ptr<NyraContext> client);
  ~Nyra_Tavik() override;

  // While one lives on a thread, the public calls made on that thread hand the service requests
  // they send an originating request of the operation code (the local user profile names its
  // operations this way, so that cancelling them finds the storage requests they wait in). Scopes
  // nest; the innermost names the requests.
  class OriginScope {
   public:
    explicit OriginScope(std::int32_t opCode);
    ~OriginScope();
    OriginScope(const OriginScope&) = delete;
    OriginScope& operator=(const OriginScope&) = delete;

   private:
    NyraRequest request_;
    const NyraRequest* previous_;
  };

  // The storage client, null before the lazy start made it.
  std::shared_ptr<Tavik> TavikClient();

  // The reader of the public profile and visibility reads: the whole answer as one record of the
  // kind, read leniently (comments allowed, any value as the document). 0 with the record appended
  // (when there is a list); -12 for bytes that are not one JSON document, none included.
  static std::int32_t ReadDocument(const std::uint8_t* bytes, std::int32_t size, std::int32_t kind,
                                   std::vector<NyraResponse>* list);

  // Request handlers.
  virtual std::int32_t HandleSetData(NyraRequest& request);
  virtual std::int32_t HandleGetDataWithToken(NyraRequest& request);
  virtual std::int32_t HandleDeleteData(NyraRequest& request);
  virtual std::int32_t HandleSetDataWithEtag(NyraRequest& request);
  virtual std::int32_t HandleGetDataWithEtag(NyraRequest& request);
  virtual std::int32_t HandleSetProfile(NyraRequest& request);
  virtual std::int32_t HandleGetProfile(NyraRequest& request);
  virtual std::int32_t HandleDeleteProfile(NyraRequest& request);
  virtual std::int32_t HandleSetProfileVisibilityOperation(NyraRequest& request);
  virtual std::int32_t HandleCreateMatcher(NyraRequest& request);
  virtual std::int32_t HandleGetMatches(NyraRequest& request);
  virtual std::int32_t HandleDeleteMatcher(NyraRequest& request);
  virtual std::int32_t HandleGetMatchers(NyraRequest& request);
  virtual std::int32_t HandleSetProfileVisibility(NyraRequest& request);
  virtual std::int32_t HandleSetProfileSelectorVisibility(NyraRequest& request);
  virtual std::int32_t HandleGetProfileVisibility(NyraRequest& request);
  virtual std::int32_t HandleGetProfiles(NyraRequest& request);
  virtual std::int32_t HandleGetProfilesByLocation(NyraRequest& request);
  virtual std::int32_t HandlePostProfileStats(NyraRequest& request);

  // The arguments of the queued public calls, one struct per operation (NyraTaskArgs): the public
  // call queues its struct and the operation table's row reads the same struct back. A struct that
  // adds to another's arguments derives from it. The names in the task's parameters that more than
  // one struct uses:
  static constexpr char kKeyKey[] = "key";
  static constexpr char kDataKey[] = "data";
  static constexpr char kEtagKey[] = "Etag";
  static constexpr char kForCredentialKey[] = "forCredential";
  static constexpr char kMatcherNameKey[] = "matcherName";

  // Ops 1009 (DeleteProfile), 1014 (GetMatchers) and 1017 (GetProfileVisibility): NyraTaskArgs::AccountArgs.
  // Op 1004 (DeleteData).
  struct KeyArgs : NyraTaskArgs::AccountArgs {
    std::string key;
    static constexpr auto Members() {
      return std::tuple_cat(NyraTaskArgs::AccountArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field(kKeyKey, &KeyArgs::key)));
    }
  };
  // Op 1003 (GetData): another account's data when a credential is named; the bytes travel in the
  // task's slots.
  struct DataArgs : KeyArgs {
    std::int32_t forCredentials = 0;
    std::string forUsername;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(KeyArgs::Members(), std::make_tuple(Field("forCredentials", &DataArgs::forCredentials),
                                                                Field("forUsername", &DataArgs::forUsername)));
    }
  };
  // Op 1001 (SetData).
  struct SetDataArgs : DataArgs {
    std::string data;
    std::int32_t visibility = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(DataArgs::Members(),
                            std::make_tuple(Field(kDataKey, &SetDataArgs::data),
                                            Field(NyraParameterNames::kVisibility, &SetDataArgs::visibility)));
    }
  };
  // Op 1006 (GetDataWithEtag).
  struct EtagDataArgs : DataArgs {
    std::string etag;
    static constexpr auto Members() {
      return std::tuple_cat(DataArgs::Members(), std::make_tuple(NyraTaskArgs::Field(kEtagKey, &EtagDataArgs::etag)));
    }
  };
  // Op 1005 (SetDataWithEtag).
  struct SetEtagDataArgs : SetDataArgs {
    std::string etag;
    static constexpr auto Members() {
      return std::tuple_cat(SetDataArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field(kEtagKey, &SetEtagDataArgs::etag)));
    }
  };
  // Op 1002 (GetDataWithToken): the caller's token, no account.
  struct TokenDataArgs {
    std::string key;
    std::string keldToken;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(kKeyKey, &TokenDataArgs::key), Field("keldToken", &TokenDataArgs::keldToken));
    }
  };
  // Op 1007 (SetProfile).
  struct SetProfileArgs : NyraTaskArgs::AccountArgs {
    Json::Value profile;
    std::int32_t visibility = 0;
    std::string forCredential;
    std::string selector;
    std::string operation;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(NyraTaskArgs::AccountArgs::Members(),
                            std::make_tuple(Field("profile", &SetProfileArgs::profile),
                                            Field(NyraParameterNames::kVisibility, &SetProfileArgs::visibility),
                                            Field(kForCredentialKey, &SetProfileArgs::forCredential),
                                            Field(NyraParameterNames::kSelector, &SetProfileArgs::selector),
                                            Field("operation", &SetProfileArgs::operation)));
    }
  };
  // Op 1008 (GetProfile).
  struct GetProfileArgs : NyraTaskArgs::AccountArgs {
    std::string selector;
    std::string includeFields;
    std::string forCredential;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(NyraTaskArgs::AccountArgs::Members(),
                            std::make_tuple(Field(NyraParameterNames::kSelector, &GetProfileArgs::selector),
                                            Field(NyraParameterNames::kIncludeFields, &GetProfileArgs::includeFields),
                                            Field(kForCredentialKey, &GetProfileArgs::forCredential)));
    }
  };
  // Op 1013 (DeleteMatcher).
  struct MatcherArgs : NyraTaskArgs::AccountArgs {
    std::string matcherName;
    static constexpr auto Members() {
      return std::tuple_cat(NyraTaskArgs::AccountArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field(kMatcherNameKey, &MatcherArgs::matcherName)));
    }
  };
  // Op 1011 (CreateMatcher).
  struct CreateMatcherArgs : MatcherArgs {
    std::string condition;
    static constexpr auto Members() {
      return std::tuple_cat(MatcherArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field("condition", &CreateMatcherArgs::condition)));
    }
  };
  // Op 1012 (GetMatches); the limit travels as the unsigned 32-bit number it is.
  struct MatchesArgs : MatcherArgs {
    std::string includeFields;
    std::int32_t limit = 0;
    static constexpr auto Members() {
      return std::tuple_cat(
          MatcherArgs::Members(),
          std::make_tuple(NyraTaskArgs::Field(NyraParameterNames::kIncludeFields, &MatchesArgs::includeFields),
                          NyraTaskArgs::UnsignedField(NyraParameterNames::kLimit, &MatchesArgs::limit)));
    }
  };
  // Op 1015 (SetProfileVisibility).
  struct VisibilityArgs : NyraTaskArgs::AccountArgs {
    Json::Value visibility;
    static constexpr auto Members() {
      return std::tuple_cat(
          NyraTaskArgs::AccountArgs::Members(),
          std::make_tuple(NyraTaskArgs::Field(NyraParameterNames::kVisibility, &VisibilityArgs::visibility)));
    }
  };
  // Op 1016 (SetProfileSelectorVisibility).
  struct SelectorVisibilityArgs : VisibilityArgs {
    Json::Value selector;
    static constexpr auto Members() {
      return std::tuple_cat(
          VisibilityArgs::Members(),
          std::make_tuple(NyraTaskArgs::Field(NyraParameterNames::kSelector, &SelectorVisibilityArgs::selector)));
    }
  };
  // Op 1018 (GetProfiles).
  struct ProfilesArgs : NyraTaskArgs::AccountArgs {
    std::string credentials;
    std::string includeFields;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(NyraTaskArgs::AccountArgs::Members(),
                            std::make_tuple(Field("credentials", &ProfilesArgs::credentials),
                                            Field(NyraParameterNames::kIncludeFields, &ProfilesArgs::includeFields)));
    }
  };

  // Public calls.
  virtual std::int32_t SetData(const std::string& key, const std::string& data, std::int32_t accountType,
                               std::int32_t forCredentials, const std::string& forUsername, std::int32_t visibility,
                               bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t GetDataWithToken(const std::string& key, const std::string& keldToken, std::uint8_t** data,
                                        std::int32_t* dataSize, bool async, const NyraCallback& callback,
                                        void* userData);
  virtual std::int32_t GetData(const std::string& key, std::uint8_t** data, std::int32_t* dataSize,
                               std::int32_t accountType, std::int32_t forCredentials, const std::string& forUsername,
                               bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t DeleteData(const std::string& key, std::int32_t accountType, bool async,
                                  const NyraCallback& callback, void* userData);
  virtual std::int32_t SetDataWithEtag(const std::string& key, const std::string& etag, const std::string& data,
                                       std::int32_t accountType, std::int32_t forCredentials,
                                       const std::string& forUsername, std::int32_t visibility, bool async,
                                       const NyraCallback& callback, void* userData);
  virtual std::int32_t GetDataWithEtag(const std::string& key, const std::string& etag, std::uint8_t** data,
                                       std::int32_t* dataSize, std::int32_t accountType, std::int32_t forCredentials,
                                       const std::string& forUsername, bool async, const NyraCallback& callback,
                                       void* userData);
  // A store of the whole profile adds the device's location to the caller's value (member
  // "location" with "lat" and "lon") when the platform's locator holds one.
  virtual std::int32_t SetProfile(std::int32_t accountType, Json::Value& value, std::int32_t visibility,
                                  const std::string& credential, const std::string& selector,
                                  const std::string& operation, bool async, const NyraCallback& callback,
                                  void* userData);
  virtual std::int32_t GetProfile(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                  const std::string& credential, const std::string& includeFields,
                                  const std::string& selector, bool async, const NyraCallback& callback,
                                  void* userData);
  virtual std::int32_t DeleteProfile(std::int32_t accountType, bool async, const NyraCallback& callback,
                                     void* userData);
  virtual std::int32_t CreateMatcher(std::int32_t accountType, const std::string& matcherName,
                                     const std::string& condition, bool async, const NyraCallback& callback,
                                     void* userData);
  virtual std::int32_t GetMatches(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                  const std::string& matcherName, const std::string& includeFields, std::int32_t limit,
                                  std::map<std::string, std::string>* extraFields, bool async,
                                  const NyraCallback& callback, void* userData);
  virtual std::int32_t DeleteMatcher(std::int32_t accountType, const std::string& matcherName, bool async,
                                     const NyraCallback& callback, void* userData);
  virtual std::int32_t GetMatchers(std::int32_t accountType, std::vector<NyraResponse>* resultList, bool async,
                                   const NyraCallback& callback, void* userData);
  virtual std::int32_t SetProfileVisibility(std::int32_t accountType, const Json::Value& visibility, bool async,
                                            const NyraCallback& callback, void* userData);
  virtual std::int32_t SetProfileSelectorVisibility(std::int32_t accountType, const Json::Value& selector,
                                                    const Json::Value& visibility, bool async,
                                                    const NyraCallback& callback, void* userData);
  virtual std::int32_t GetProfileVisibility(std::int32_t accountType, std::vector<NyraResponse>* resultList, bool async,
                                            const NyraCallback& callback, void* userData);
  virtual std::int32_t GetProfiles(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                   const std::string& credentials, const std::string& includeFields, bool async,
                                   const NyraCallback& callback, void* userData);

 protected:
  std::shared_ptr<BaseServiceManager> MakeServiceClient(vtwebtools::VtWebTools& http, const std::string& host,
                                                        const std::string& clientId) override;

 private:
  // The synchronous end of a public call: authorises the account type for the scope, reads its
  // token (an empty one when the store has none) and runs the send on the client; a 401 drops the
  // stored token.
  template <typename Send>
  std::int32_t SendAuthorized(std::int32_t accountType, const char* scope, Send&& send);
  // The road of a request handler after its opening checks.
  template <typename Send>
  std::int32_t SendForRequest(NyraRequest& request, const char* scope, Send&& send);
  // The device's location as the platform layer's locator holds it: false without one.
  bool DeviceLocation(double& latitude, double& longitude);
};
