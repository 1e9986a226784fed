#pragma once
// vtotv3::EventList: a package, the unit the tracking SDK uploads. One JSON document
// {"rapidEventListRoot": root} whose root holds "events" (the root objects of the events that
// travel together, always the first member) and the envelope: identifiers of the device, the game
// and the package, time stamps, the protocol version and the access token. The root's name is not
// part of the serialised forms.
//
// Replacing a member moves the root's last member into its place and appends the new one at the
// end, so the serialised order follows. A package has no lock: one thread uses it at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tracking/TrackingJson.h"

class PlatformLayer;

namespace vtotv3 {

class Event;
class TrackingManagerImpl;

inline constexpr char kEventListRootKey[] = "rapidEventListRoot";
inline constexpr char kEventsKey[] = "events";
inline constexpr char kAnonIdKey[] = "anon_id";
inline constexpr char kVgidKey[] = "vgid";
inline constexpr char kIdfvKey[] = "idfv";
inline constexpr char kHdidfvKey[] = "hdidfv";
inline constexpr char kHbrAccessTokenKey[] = "hbr_access_token";
inline constexpr char kDataCenterIdKey[] = "data_center_id";
inline constexpr char kNdidKey[] = "ndid";
inline constexpr char kClientIdKey[] = "client_id";
inline constexpr char kPlatformKey[] = "platform";
inline constexpr char kInstallTsKey[] = "install_ts";
inline constexpr char kInstallIdKey[] = "install_id";
inline constexpr char kProtoVerKey[] = "proto_ver";
inline constexpr char kIdfaKey[] = "idfa";
inline constexpr char kMacKey[] = "mac";
inline constexpr char kLatitudeKey[] = "latitude";
inline constexpr char kLongitudeKey[] = "longitude";
inline constexpr char kAccuracyKey[] = "accuracy";
// The platform the tracking service expects, whatever the device.
inline constexpr char kServicePlatform[] = "ios";

// What a new package's envelope is made of, read once per package (Of reads them from the manager
// and its link to the online client, in that order: device id, data-centre id, global device id).
struct PackageSources {
  static PackageSources Of(TrackingManagerImpl& manager);

  std::string deviceId;
  // Empty: no "data_center_id".
  std::string dataCenterId;
  // The global device id: decimal digits, twelve zeros when there is none.
  std::string accountId;
  std::uint32_t gameId = 0;
  std::string version;
  std::string clientId;
  std::uint32_t installTimestamp = 0;
  std::uint32_t installId = 0;
  // The device: the advertising switch and the location; an expired layer gives "N/A" and no place.
  std::weak_ptr<PlatformLayer> platform;
};

// Names of the location outcomes a package logs ("Status::NOT_AVAILABLE"); "Status::" alone for a
// value outside them.
enum class LocationStatus : int { kOk = 0, kNotAvailable = 1, kNoValidCoordinates = 2, kPlatformDataUnavailable = 3 };
std::string LocationStatusName(int status);

// Package validation statuses; the first failing rule decides (the per-event list is always full).
enum PackageValidation : int {
  kPackageValid = 0,
  kPackageNoEvents = 1,           // root not an object, or "events" missing or not an array
  kPackageNoVgid = 2,             // "vgid" missing or not an unsigned 32-bit number
  kPackageNoTimestamp = 3,        // "ts" likewise
  kPackageNoAnonId = 4,           // "anon_id" missing or not a string
  kPackageEmptyAnonId = 5,        // "anon_id" empty
  kPackageNoUuid = 6,             // "uuid" missing or not a string
  kPackageBadUuid = 7,            // "uuid" not of the UUID form
  kPackageNoVendorId = 8,         // neither "idfv" nor "hdidfv"
  kPackageBadIdfv = 9,            // "idfv" not of the UUID form
  kPackageBadHdidfv = 10,         // "hdidfv" not of the UUID form
  kPackageControlCharacter = 11,  // a byte below 32 or 127 in an envelope member's name or value
  kPackageInvalidEvents = 12,     // one or more events failed their own validation
};

class EventList {
 public:
  struct ValidationReport {
    int status = kPackageValid;
    // The offending value for statuses 5, 7, 9, 10 and 11 ("name : value" for 11).
    std::string detail;
    // (position in "events", the event's validation code) for every invalid event, in order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> invalidEvents;
  };

  // A bare package: "events" alone.
  EventList();
  // A package with its automatic parameters, in this order: "events", "anon_id", "data_center_id",
  // "ndid", "vgid", "ver", "client_id", "platform", "ts", "ts_local", "uuid", "install_ts",
  // "install_id", "vtot_rev", "proto_ver", "idfa", "idfv", "mac", "latitude", "longitude",
  // "accuracy" (the optional ones left out when they have no value).
  explicit EventList(const PackageSources& sources);
  ~EventList();
  EventList(const EventList&) = delete;
  EventList& operator=(const EventList&) = delete;

  // Replaces a root member: a string is copied, any other value is moved in (left null).
  void SetMember(const std::string& key, JsonValue& value);
  bool HasMember(const std::string& key) const;
  // Removes a root member; the last member moves into its place.
  void RemoveMember(const std::string& key);

  // The "events" value; a null value when it is missing.
  const JsonValue& GetEvents() const;
  JsonValue& GetEvents();
  // Moves the event's root to the end of "events"; the event is left with a null root.
  void AddEvent(const std::shared_ptr<Event>& event);
  void ClearEvents();
  // A new identity for a re-used package: "ts" now and a fresh "uuid".
  void AssignUUID();
  // The element count of "events"; 0 when it is missing or not an array.
  unsigned GetEventCount() const;

  std::string GetUUID() const;
  std::string GetVersion() const;
  std::string GetAnonId() const;
  std::string GetIdfv() const;
  std::string GetHdidfv() const;
  bool HasAnonId() const;
  bool HasIdfv() const;
  bool HasHdidfv() const;
  bool HasHbrAccessToken() const;
  std::string GetHbrAccessToken() const;
  // An empty token is stored as "N/A".
  void SetHbrAccessToken(const std::string& token);

  // The compact JSON text of the root replaces the vector's contents (no final NUL).
  void Serialize(std::vector<std::uint8_t>& buffer) const;

  // Appends the package's tagged binary form (BinaryWriter): the root map in member order, "events"
  // as the array of event maps, each event's "data" as its parameter map.
  void SerializeBinary(std::vector<std::uint8_t>& buffer) const;

  // Checks the package; never changes it.
  ValidationReport Validate() const;

 private:
  const JsonValue& Root() const;
  JsonValue& Root();
  bool HasStringMember(const char* key) const;
  void FillAutomaticParameters(const PackageSources& sources);

  JsonDocument document_;
  // What GetEvents answers while the root has no "events": a null value.
  JsonValue noEvents_;
};

}  // namespace vtotv3
