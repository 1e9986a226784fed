#include "online-client/core/NyraAccounts.h"

#include "online-client/identity/NyraDeviceId.h"
#include "vtwebtools/Codec.h"

namespace NyraUtils {

std::string MakeAnonymousName(std::int32_t accountType) {
  static const char* const kTexts[] = {
      "facebook",  "google", "msnlive", "xboxlive", "steam",     "kakao",           "tango",       "vtllive",
      "keld",      "gree",   "twitter", "game",     "ldap",      "weibo",           "gamecenter",  "renren",
      "vkontakte", "ghost",  "letv",    "dev",      "anonymous", "googleplaygames", "phone_number"};
  if (accountType < 0 || accountType >= static_cast<std::int32_t>(sizeof kTexts / sizeof kTexts[0])) return {};
  return kTexts[accountType];
}

NyraLoginInfo MakeAnonymousLogin(const NyraDeviceId& userId) {
  std::string bytes = "iphone_";
  bytes.append(reinterpret_cast<const char*>(userId.id), NyraDeviceId::kIdSize);
  NyraLoginInfo login;
  login.type = kAccountAnonymous;
  vtwebtools::Codec::EncodeBase64(bytes.data(), bytes.size(), login.username, 0);
  login.password = userId.password;
  return login;
}

}  // namespace NyraUtils
