#include "online-client/services/Arvo.h"

#include <memory>

#include "online-client/core/NyraOpCodes.h"
#include "vtwebtools/Result.h"

Arvo::Arvo(vtwebtools::VtWebTools& http, const std::string& host)
    : BaseServiceManager(http, "arvo", kClientId, 3), hostKnown_(!host.empty()) {
  SetBaseUrl(host);
}

Arvo::~Arvo() = default;

bool Arvo::NeedsUrlRefresh() { return false; }

std::int32_t Arvo::GetDataCenters(std::string& answer, const std::string& clientId, const std::string& country,
                                  const NyraRequest* origin) {
  // Without a data-centre host there is nobody to ask: nothing is sent.
  if (!hostKnown_) return vtwebtools::kErrorHostNotResolved;
  auto request = std::make_shared<ServiceRequest>(origin);
  request->opCode = NyraOpCodes::kGetDataCenters;
  request->method = ServiceRequest::kGet;
  request->urlPrefix = "https://";
  AppendEncodedParam(request->path, "/config/", clientId);
  request->path += "/datacenters";
  AppendEncodedParam(request->data, "country=", country);
  return SendCompleteRequestString(request, answer);
}
