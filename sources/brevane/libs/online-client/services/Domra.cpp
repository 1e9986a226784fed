#include "online-client/services/Domra.h"

#include <memory>

#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"

Domra::Domra(vtwebtools::VtWebTools& httpLayer, const std::string& host, const std::string& clientIdText)
    : BaseServiceManager(httpLayer, "domra", clientIdText, 3) {
  SetBaseUrl(host);
}

Domra::~Domra() = default;

std::int32_t Domra::GetConfig(std::uint8_t*& body, std::int32_t& size, std::string& eTag,
                              const std::string& accessToken, const std::string& profileName,
                              const std::string& clustersSpace, const std::string& selector, const std::string& now,
                              const NyraRequest* origin) {
  const ServiceRequestPtr request = std::make_shared<ServiceRequest>(origin);
  request->opCode = NyraOpCodes::kGetConfig;
  request->method = ServiceRequest::kGet;
  request->urlPrefix = "https://";
  request->path = "/configs/users/me";
  AppendEncodedParam(request->path, "/", selector);
  AppendEncodedParam(request->data, "access_token=", accessToken);
  AppendEncodedParam(request->data, "&profile_name=", profileName);
  AppendEncodedParam(request->data, "&clusters_space=", clustersSpace);
  AppendEncodedParam(request->data, "&now=", now);
  request->responseHeaders["Etag"] = std::string();
  if (!eTag.empty()) request->requestHeaders["If-None-Match"] = eTag;
  const std::int32_t result = SendCompleteRequestData(request, body, size);
  if (result == 0 || result == NyraResult::kNotModified) {
    // The waiter returned after the answer was recorded: its headers are complete.
    std::string answered;
    {
      std::lock_guard<std::mutex> requestLock(request->requestLock);
      answered = request->responseHeaders["Etag"];
    }
    {
      vtwebtools::MutexLock guard(etagLock_);
      lastEtag_ = answered;
    }
    eTag = answered;
  }
  return result;
}

std::string Domra::GetLastEtag() {
  vtwebtools::MutexLock guard(etagLock_);
  return lastEtag_;
}
