#pragma once
// The global device id service's client: four reads, each a GET of "/assign_global_id/",
// "/update_device_id/", "/get_device_id/" or "/get_global_id/" with the client identifier ("cid=")
// and the device's identifiers in the query, no access token. Its address is the locator
// configuration's "ndid" entry, always over HTTPS, and is never refreshed.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "online-client/services/BaseServiceManager.h"

class GlobalDeviceID : public BaseServiceManager {
 public:
  // The optional identifiers of a device, sent in this order when not empty.
  struct DeviceIds {
    std::string idfv, idfa, aid, mac, macw32, hdidfv, imei, phid, sn, gaid, waid;
  };
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // The address is the whole URL before the path ("https://host:port").
  GlobalDeviceID(vtwebtools::VtWebTools& http, const std::string& url, const std::string& clientId);
  ~GlobalDeviceID() override;

  bool NeedsUrlRefresh() override;

  // Each gives the send's code with the answer text (the status digits after a status of 400 or
  // more).
  std::int32_t AssignGlobalId(std::string& answer, const std::string& sourceVersion, const std::string& deviceType,
                              const std::string& deviceVersion, const std::string& globalDeviceId, const DeviceIds& ids,
                              const Headers& headers, const NyraRequest* origin);
  std::int32_t UpdateDeviceId(std::string& answer, const std::string& sourceVersion, const std::string& globalDeviceId,
                              const std::string& deviceType, const std::string& deviceVersion, const DeviceIds& ids,
                              const NyraRequest* origin);
  std::int32_t GetDeviceId(std::string& answer, const std::string& sourceVersion, const std::string& deviceType,
                           const std::string& deviceVersion, const std::string& globalDeviceId,
                           const std::string& deviceIdType, const NyraRequest* origin);
  std::int32_t GetGlobalId(std::string& answer, const std::string& sourceVersion, const std::string& deviceType,
                           const std::string& deviceVersion, const DeviceIds& ids, const Headers& headers,
                           const NyraRequest* origin);

 private:
  // The query after "cid=": the client identifier, then "&source=Nyra_" and the source version.
  std::string QueryStart(const std::string& sourceVersion) const;
  static void AppendIds(std::string& query, const DeviceIds& ids);
  std::int32_t Send(std::int32_t opCode, const char* path, std::string query, const Headers& headers,
                    const NyraRequest* origin, std::string& answer);

  const std::string cid_;
};
