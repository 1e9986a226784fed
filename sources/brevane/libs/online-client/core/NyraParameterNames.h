#pragma once
// The JSON member names of the online client's parameters, answers and records that more than one
// place reads or writes. They are constant texts, so they exist before any code runs and need no
// set-up or lock. Most other member names are written as literals where they are used.
#include <array>
#include <string_view>

namespace NyraParameterNames {
inline constexpr char kGlobalDeviceId[] = "global_device_id";
inline constexpr char kDeviceType[] = "device_type";
inline constexpr char kDeviceIdType[] = "device_id_type";
inline constexpr char kDeviceVersion[] = "device_version";
inline constexpr char kSourceVersion[] = "source_version";
inline constexpr char kIdfv[] = "idfv";
inline constexpr char kIdfa[] = "idfa";
inline constexpr char kAid[] = "aid";
inline constexpr char kMac[] = "mac";
inline constexpr char kMacw32[] = "macw32";
inline constexpr char kHdidfv[] = "hdidfv";
inline constexpr char kImei[] = "imei";
inline constexpr char kSn[] = "sn";
inline constexpr char kNdid[] = "ndid";
inline constexpr char kPhid[] = "phid";
inline constexpr char kGaid[] = "gaid";
inline constexpr char kWaid[] = "waid";
inline constexpr char kUsername[] = "username";
inline constexpr char kPassword[] = "password";
inline constexpr char kCredentialType[] = "credential_type";
inline constexpr char kCredentialsToLinkTo[] = "credentialsToLinkTo";
inline constexpr char kIfExists[] = "if_exists";
inline constexpr char kAccountType[] = "accountType";
inline constexpr char kCredential[] = "credential";
inline constexpr char kIncludeFields[] = "include_fields";
inline constexpr char kResolveConflicts[] = "resolve_conflicts";
inline constexpr char kXVTMimetype[] = "X-VT-mimetype";
inline constexpr char kJson[] = "json";
inline constexpr char kClientId[] = "client_id";
inline constexpr char kCountry[] = "country";
inline constexpr char kDatacenter[] = "datacenter";
inline constexpr char kAutomaticDCSelection[] = "automaticDCSelection";
inline constexpr char kOldDC[] = "old_DC";
inline constexpr char kType[] = "type";
inline constexpr char kGiftType[] = "gift_type";
inline constexpr char kGift[] = "gift";
inline constexpr char kAlterDC[] = "alter_DC";
inline constexpr char kAction[] = "action";
inline constexpr char kReset[] = "reset";
inline constexpr char kSwitch[] = "switch";
inline constexpr char kDataCenterName[] = "dataCenterName";
inline constexpr char kDataCenter[] = "dataCenter";
inline constexpr char kServiceName[] = "serviceName";
inline constexpr char kBirthdate[] = "birthdate";
inline constexpr char kGamespace[] = "gamespace";
inline constexpr char kTime[] = "time";
inline constexpr char kLocation[] = "location";
inline constexpr char kConnectionType[] = "connection_type";
inline constexpr char kGame[] = "game";
inline constexpr char kSecondsSinceLastLogin[] = "seconds_since_last_login";
inline constexpr char kOnline[] = "online";
inline constexpr char kSocial[] = "social";
inline constexpr char kCount[] = "count";
inline constexpr char kId[] = "id";
inline constexpr char kVer[] = "ver";
inline constexpr char kOpCode[] = "op_code";
inline constexpr char kStartTime[] = "start_time";
inline constexpr char kRequest[] = "request";
inline constexpr char kPayload[] = "payload";
inline constexpr char kMethodType[] = "method_type";
inline constexpr char kHeader[] = "header";
inline constexpr char kVersion[] = "version";
inline constexpr char kEndTime[] = "end_time";
inline constexpr char kRawResponse[] = "raw_response";
inline constexpr char kResponse[] = "response";
inline constexpr char kHttpCode[] = "http_code";
inline constexpr char kStatusCode[] = "status_code";
inline constexpr char kRequestId[] = "request_id";
inline constexpr char kAsync[] = "async";
inline constexpr char kRegister[] = "register";
inline constexpr char kNyra[] = "Nyra";
inline constexpr char kTrue[] = "true";
inline constexpr char kFalse[] = "false";
inline constexpr char kAge[] = "age";
inline constexpr char kMe[] = "me";
inline constexpr char kLat[] = "lat";
inline constexpr char kLon[] = "lon";
inline constexpr char kTotalPlaytime[] = "total_playtime";
inline constexpr char kStandardProfile[] = "standard_profile";
inline constexpr char kCRM[] = "CRM";
inline constexpr char kNewProfile[] = "newProfile";
inline constexpr char kNewProfileField[] = "newProfileField";
inline constexpr char kVisibility[] = "visibility";
inline constexpr char kSelector[] = "selector";
inline constexpr char kMerge[] = "merge";
inline constexpr char kAccountConflicted[] = "_account_conflicted";
inline constexpr char kGender[] = "gender";
inline constexpr char kMale[] = "male";
inline constexpr char kFemale[] = "female";
inline constexpr char kDeclined[] = "declined";
inline constexpr char kUnspecified[] = "unspecified";
inline constexpr char kAccessToken[] = "access_token";
inline constexpr char kPointcutActionId[] = "pointcut_action_id";
inline constexpr char kItem[] = "item";
inline constexpr char kBundle[] = "bundle";
inline constexpr char kQuantity[] = "quantity";
inline constexpr char kDeliveryType[] = "delivery_type";
inline constexpr char kSort[] = "sort";
inline constexpr char kName[] = "name";
inline constexpr char kLimit[] = "limit";
inline constexpr char kDistance[] = "distance";
inline constexpr char kOffset[] = "offset";
inline constexpr char kTiebreak[] = "tiebreak";
inline constexpr char kTier[] = "tier";
inline constexpr char kLeaderboardRo[] = "leaderboard_ro";

// Every name above, in the order given.
inline constexpr std::array<std::string_view, 105> kAll = {
    kGlobalDeviceId,
    kDeviceType,
    kDeviceIdType,
    kDeviceVersion,
    kSourceVersion,
    kIdfv,
    kIdfa,
    kAid,
    kMac,
    kMacw32,
    kHdidfv,
    kImei,
    kSn,
    kNdid,
    kPhid,
    kGaid,
    kWaid,
    kUsername,
    kPassword,
    kCredentialType,
    kCredentialsToLinkTo,
    kIfExists,
    kAccountType,
    kCredential,
    kIncludeFields,
    kResolveConflicts,
    kXVTMimetype,
    kJson,
    kClientId,
    kCountry,
    kDatacenter,
    kAutomaticDCSelection,
    kOldDC,
    kType,
    kGiftType,
    kGift,
    kAlterDC,
    kAction,
    kReset,
    kSwitch,
    kDataCenterName,
    kDataCenter,
    kServiceName,
    kBirthdate,
    kGamespace,
    kTime,
    kLocation,
    kConnectionType,
    kGame,
    kSecondsSinceLastLogin,
    kOnline,
    kSocial,
    kCount,
    kId,
    kVer,
    kOpCode,
    kStartTime,
    kRequest,
    kPayload,
    kMethodType,
    kHeader,
    kVersion,
    kEndTime,
    kRawResponse,
    kResponse,
    kHttpCode,
    kStatusCode,
    kRequestId,
    kAsync,
    kRegister,
    kNyra,
    kTrue,
    kFalse,
    kAge,
    kMe,
    kLat,
    kLon,
    kTotalPlaytime,
    kStandardProfile,
    kCRM,
    kNewProfile,
    kNewProfileField,
    kVisibility,
    kSelector,
    kMerge,
    kAccountConflicted,
    kGender,
    kMale,
    kFemale,
    kDeclined,
    kUnspecified,
    kAccessToken,
    kPointcutActionId,
    kItem,
    kBundle,
    kQuantity,
    kDeliveryType,
    kSort,
    kName,
    kLimit,
    kDistance,
    kOffset,
    kTiebreak,
    kTier,
    kLeaderboardRo,
};

}  // namespace NyraParameterNames
