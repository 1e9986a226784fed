#pragma once
// The account types the online client knows the player by, and one login per type. Type 20, the
// anonymous account, is derived from the device's user id and is always logged in; the others are
// linked accounts that the authentication front-end logs in.
#include <cstdint>
#include <string>

class NyraDeviceId;

enum NyraAccountType : std::int32_t {
  kAccountFacebook = 0,
  kAccountGoogle = 1,
  kAccountMsnLive = 2,
  kAccountXboxLive = 3,
  kAccountSteam = 4,
  kAccountKakao = 5,
  kAccountTango = 6,
  kAccountVtlLive = 7,
  kAccountKeld = 8,
  kAccountGree = 9,
  kAccountTwitter = 10,
  kAccountGame = 11,
  kAccountLdap = 12,
  kAccountWeibo = 13,
  kAccountGameCenter = 14,
  kAccountRenren = 15,
  kAccountVkontakte = 16,
  kAccountGhost = 17,
  kAccountLetv = 18,
  kAccountDev = 19,
  kAccountAnonymous = 20,
  kAccountGooglePlayGames = 21,
  kAccountPhoneNumber = 22,
};

struct NyraLoginInfo {
  std::int32_t type = kAccountAnonymous;
  std::string username;
  std::string password;  // never logged
};

namespace NyraUtils {
// The text of an account type ("anonymous" for 20); the empty text outside 0 to 22.
std::string MakeAnonymousName(std::int32_t accountType);
// The anonymous login of a user id: type 20, the Base64 text of "iphone_" and the 16 id bytes as
// user name, the id's password.
NyraLoginInfo MakeAnonymousLogin(const NyraDeviceId& userId);
}  // namespace NyraUtils
