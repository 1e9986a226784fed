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
#include <vector>

#include <json/value.h>

#include "online-client/core/NyraRequest.h"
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
