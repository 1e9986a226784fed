// The play-time accounting of the full legislation: the commerce server decides how many seconds
// are left today, whether today is a holiday and whether play is allowed now; the record keeps the
// last answer, the library clock counts the seconds since, and the server is asked again once
// more than 300 seconds have passed. No failing or lying answer ever grants more time: a failed
// request leaves only the weekend play hour, an unusable one no time at all.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "Legal/Ecomm.h"
#include "Legal/Legal.h"
#include "Legal/Legislation.h"
#include "Legal/Log.h"
#include "Legal/Time.h"
#include "Legal/Utils.h"

namespace Legal {
namespace {

constexpr std::int64_t kRefreshAfterSeconds = 300;
constexpr std::int64_t kNoAmountSeconds = 3600;

std::int64_t WholeSeconds(double seconds) { return static_cast<std::int64_t>(std::trunc(seconds)); }

// The time of the last answer on the library clock. One ahead of now was taken before a restart
// of the clock (a reboot): it would count negative play, grant time and hold the refresh back, so
// it stands for an answer just old enough to be refreshed at once.
double LastCheck(const UserInfo& user, double now) {
  const double stored = user.GetLastDailyLimitCheckTimestamp();
  return stored > now ? now - static_cast<double>(kRefreshAfterSeconds + 1) : stored;
}

}  // namespace

std::unique_ptr<Ecomm> Legislation::NewClient() const {
  return std::make_unique<Ecomm>(ClientId(), UserIdentifier(), ServerUrl(), facade_.Pool());
}

std::int64_t Legislation::UtcNow() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!serverTime_.seen) return Time::Now();
  return serverTime_.seconds + std::max<std::int64_t>(0, WholeSeconds(Time::Monotonic() - serverTime_.at));
}

std::int32_t Legislation::GetPlayTimeLeft(std::int64_t& secondsLeft) {
  LEGAL_LOG("[Legal] - GetPlayTimeLeft");
  const UserInfo& user = *facade_.User();
  secondsLeft = -1;
  if (user.GetNightTime()) {
    secondsLeft = 0;
    LEGAL_LOG("[Legal] - GetPlayTimeLeft - night time! {}", secondsLeft);
    return NIGHT_TIME_BLOCKED;
  }
  if (user.HasDailyTimeLimit()) {
    const std::int64_t atLastCall = user.GetTimeLeftAtLastCall();
    if (atLastCall == 0) {
      secondsLeft = 0;
      LEGAL_LOG("[Legal] - GetPlayTimeLeft - daily time left {}", secondsLeft);
      return DAILY_TIME_LIMIT_EXCEEDED;
    }
    const double now = Time::Monotonic();
    secondsLeft = atLastCall - WholeSeconds(now - LastCheck(user, now));
    if (secondsLeft < 0) {
      secondsLeft = 0;
      LEGAL_LOG("[Legal] - GetPlayTimeLeft - daily time left {}", secondsLeft);
      return DAILY_TIME_LIMIT_EXCEEDED;
    }
    LEGAL_LOG("[Legal] - GetPlayTimeLeft - daily time left {}", secondsLeft);
    return SUCCESS;
  }
  if (!user.GetRegistered()) {
    secondsLeft = 0;
    LEGAL_LOG("[Legal] - GetPlayTimeLeft - user not registered. Time left{}", secondsLeft);
    return USER_NOT_REGISTERED;
  }
  LEGAL_LOG("[Legal] - GetPlayTimeLeft - {}", secondsLeft);
  return SUCCESS;
}

PlayTimeType Legislation::GetPlayTimeType() {
  const UserInfo& user = *facade_.User();
  if (user.GetNightTime()) {
    LEGAL_LOG("GetPlayTimeType - NIGHT_TIME!");
    return PlayTimeType::kNightTime;
  }
  if (user.HasDailyTimeLimit()) {
    const bool holiday = user.GetIsHoliday();
    LEGAL_LOG("GetPlayTimeType - IsHoliday={}!", holiday ? "true" : "false");
    return holiday ? PlayTimeType::kHoliday : PlayTimeType::kRegularDay;
  }
  LEGAL_LOG("GetPlayTimeType - UNKNOWN!");
  return PlayTimeType::kUnknown;
}

bool Legislation::IsPlayTimeLimited() {
  const UserInfo& user = *facade_.User();
  const std::int32_t consent = user.GetParentalConsent();
  return user.GetRegistered() && consent != -1 && consent != 1;
}

void Legislation::SendTimePlayed() {
  const UserInfo& user = *facade_.User();
  if (!user.HasDailyTimeLimit()) return;
  const double now = Time::Monotonic();
  const std::int64_t elapsed = WholeSeconds(now - LastCheck(user, now));
  if (elapsed <= kRefreshAfterSeconds) return;
  LEGAL_LOG("[Legal] - Sending request to Ecomm, timePlayedSinceLastCheck is {}.", elapsed);
  std::string raw;
  (void)UpdatePlayTimeLeft(raw);
  (void)facade_.UpdateRestrictions();
}

void Legislation::UpdateLoginLogout() {
  const UserInfo& user = *facade_.User();
  if (IsLoginLogoutUpdateDisabled() || !user.GetRegistered() || user.HasDailyTimeLimit()) return;
  const std::int64_t elapsed = WholeSeconds(Time::Monotonic() - user.GetLastTimeLimitRequestTime());
  if (elapsed <= kRefreshAfterSeconds) return;
  LEGAL_LOG("[Legal] - Sending request to Ecomm, update login/logout after {}.", elapsed);
  std::string raw;
  (void)RequestTimeLimit(raw);
}

std::int32_t Legislation::UpdatePlayTimeLeft(std::string& rawAnswer) {
  std::lock_guard<std::mutex> hold(facade_.RequestLock());
  const std::unique_ptr<Ecomm> client = NewClient();
  if (std::unique_ptr<PreparedResponse> prepared = TakePreparedPlayTimeResponse()) {
    client->SetPreparedResponse(std::move(prepared));
  }
  std::int64_t timeLeft = 0;
  bool holiday = false;
  std::int64_t serverTimestamp = 0;
  const std::int32_t result = client->RequestPlayTimeLeft(timeLeft, holiday, serverTimestamp, rawAnswer);
  UserInfo& user = *facade_.User();
  const double now = Time::Monotonic();
  const double previousCheck = LastCheck(user, now);
  user.SetLastDailyLimitCheckTimestamp(now);
  switch (result) {
    case SUCCESS:
      user.SetNightTime(false);
      user.SetExceededDailyTimeLimit(timeLeft == 0);
      user.SetTimeLeftAtLastCall(timeLeft);
      user.SetIsHoliday(holiday);
      break;
    case OUTSIDE_ALLOWED_PLAY_TIME:
      user.SetNightTime(true);
      user.SetExceededDailyTimeLimit(false);
      user.SetTimeLeftAtLastCall(kNoAmountSeconds);
      user.SetIsHoliday(holiday);
      break;
    case USER_NOT_REGISTERED:
      user.Save();
      (void)ResetRegistration();
      return USER_NOT_REGISTERED;
    case INVALID_TIMESTAMP: {
      // The server names no amount: what was left, less the time played since, and never more.
      const std::int64_t played = std::max<std::int64_t>(0, WholeSeconds(now - previousCheck));
      user.SetNightTime(false);
      user.SetExceededDailyTimeLimit(false);
      user.SetTimeLeftAtLastCall(std::max<std::int64_t>(0, user.GetTimeLeftAtLastCall() - played));
      user.SetIsHoliday(holiday);
      if (serverTimestamp != 0) {
        std::lock_guard<std::mutex> clock(lock_);
        serverTime_ = ServerTime{true, serverTimestamp, now};
      }
      break;
    }
    default: {
      // No usable answer: only the weekend play hour, by the server's time once one was seen.
      const std::int64_t utc = UtcNow();
      const bool playHour = Utils::IsWeekendPlayHour(utc);
      user.SetNightTime(!playHour);
      user.SetExceededDailyTimeLimit(false);
      user.SetTimeLeftAtLastCall(playHour ? Utils::SecondsToNextHour(utc) : kNoAmountSeconds);
      user.SetIsHoliday(false);
      break;
    }
  }
  user.Save();
  return SUCCESS;
}

std::int32_t Legislation::RequestTimeLimit(std::string& rawAnswer) {
  std::lock_guard<std::mutex> hold(facade_.RequestLock());
  const std::unique_ptr<Ecomm> client = NewClient();
  std::int64_t timeLeft = 0;
  bool holiday = false;
  std::int64_t serverTimestamp = 0;
  const std::int32_t result = client->RequestPlayTimeLeft(timeLeft, holiday, serverTimestamp, rawAnswer);
  facade_.User()->SetLastTimeLimitRequestTime(Time::Monotonic());
  return result;
}

}  // namespace Legal
