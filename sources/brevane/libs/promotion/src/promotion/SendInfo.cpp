/*
 * Composes a query from the game's data, the device's data and the stored install date, encrypts
 * it into a link and posts it from the main-thread queue. Composing has to come first, because
 * SendNow only reads the finished link. SendNow puts the failed-send log in the body and starts
 * both the request and a time-out: success empties the log, while a failure or time-out adds to
 * it. These outcomes meet in FinishLoad, which raises timerGeneration_ so that a pending time-out
 * does nothing. The object must be owned by a shared_ptr, since the callbacks hold
 * shared_from_this().
 */
#include "promotion/SendInfo.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "platform/PlatformDeviceInfo.h"
#include "platform/VendorIdentifier.h"
#include "promotion/PromotionHttp.h"
#include "promotion/PromotionQuery.h"
#include "thread/MainThreadQueue.h"

namespace {

// Ten characters of date, one underscore and eight of time: 10 + 1 + 8 = 19. The log has no other
// separator before the mark, so its parsing relies on this fixed length.
constexpr std::size_t kDateLength = 19;  // "yyyy-MM-dd_HH:mm:ss"
constexpr std::size_t kGameCodeCapacity = 255;

// The slot is built on the first call, so it can be used during static initialization too. It
// stays empty, meaning the system clock, until SetClock fills it.
std::function<std::time_t()>& ClockSlot() {
  static std::function<std::time_t()> clock;
  return clock;
}

std::time_t Now() { return ClockSlot() ? ClockSlot()() : std::time(nullptr); }

// No separator is added, so the folder text has to end with one for the name to land inside the
// folder.
std::string DocumentPath(const char* name) { return kiv::FolderText(kiv::PlatformConfig::Instance().documents) + name; }

// At most cap bytes of the file; false when it does not exist or cannot be read.
bool ReadCapped(const std::string& path, std::size_t cap, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(cap, '\0');
  // A file shorter than cap sets the stream's fail bit, which is no error here: gcount tells how
  // much arrived. With cap 20 and a 19-byte file the text shrinks to 19.
  in.read(text.data(), static_cast<std::streamsize>(cap));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

// Writes the whole text to a temporary file beside the target, then renames it over the target.
bool WriteAtomically(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  {
    // The inner scope closes the stream before the rename, so the target never receives a file
    // that is still open for writing.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Without the flush, a full disk could show only when the destructor closes the stream, after
    // the check below.
    out.flush();
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsDateText(std::string_view text) {
  if (text.size() != kDateLength) return false;
  for (std::size_t i = 0; i < kDateLength; ++i) {
    // '0' stands for any digit. In "2024-05-01_12:30:45" the dashes are at 4 and 7, the underscore
    // at 10 and the colons at 13 and 16. Only the shape is checked, so "9999-99-99_99:99:99"
    // passes as well.
    const char expected = i == 4 || i == 7 ? '-' : i == 10 ? '_' : i == 13 || i == 16 ? ':' : '0';
    if (expected == '0' ? !IsDigit(text[i]) : text[i] != expected) return false;
  }
  return true;
}

void RemoveSpaces(std::string& text) { std::erase(text, ' '); }

}  // namespace

void SendInfo::SetClock(std::function<std::time_t()> clock) { ClockSlot() = std::move(clock); }

std::string SendInfo::DateText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[80];
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 4 print as "2024-05".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

bool SendInfo::IsFailedSendLog(std::string_view text) {
  while (!text.empty()) {
    // substr shortens itself at the end of the text, so a cut-off last record fails the length
    // check instead of throwing. An empty text never enters the loop and counts as a valid log.
    if (!IsDateText(text.substr(0, kDateLength))) return false;
    text.remove_prefix(kDateLength);
    if (text.substr(0, 1) == "#") {
      text.remove_prefix(1);
    } else if (text.substr(0, 2) == "F#") {
      text.remove_prefix(2);
    } else {
      return false;
    }
  }
  return true;
}

std::shared_ptr<SendInfo> SendInfo::Start(const std::string& languageCode, const std::string& version,
                                          const std::string& gameCode, bool resume, std::int32_t gameNumber,
                                          const std::string& baseUrl) {
  // SendGameInfo calls shared_from_this(), which throws unless a shared_ptr already owns the
  // object.
  auto report = std::make_shared<SendInfo>();
  report->SendGameInfoWithLanguage(languageCode, version, gameCode, resume, gameNumber, baseUrl);
  return report;
}

void SendInfo::SendGameInfoWithLanguage(const std::string& languageCode, const std::string& version,
                                        const std::string& gameCode, bool resume, std::int32_t gameNumber,
                                        const std::string& baseUrl) {
  const int index = PromotionLanguageIndex(languageCode);
  SendGameInfo(index < 0 ? 0 : index, version, gameCode, resume, gameNumber, baseUrl);
}

void SendInfo::SendGameInfo(int languageIndex, const std::string& version, const std::string& gameCode, bool resume,
                            std::int32_t /*gameNumber*/, const std::string& baseUrl) {
  // A code such as "AB" leaves gameCode_ as it was, empty on a new object, and the report still
  // goes out.
  if (gameCode.size() > 2) {
    gameCode_ = gameCode.substr(0, kGameCodeCapacity);
  } else {
    KIV_LOG(kiv::kLogWarning, "ERROR: to few characters in gamecode");
  }
  resume_ = resume;
  if (languageIndex < 0 || languageIndex >= kPromotionLanguageCount) languageIndex = 0;

  // The install date: written at the first report, read afterwards. A damaged file is written anew.
  const std::string installPath = DocumentPath(kInstallDateFile);
  std::string installDate;
  // Reading one character past the date exposes a longer file: it yields 20 characters and fails
  // IsDateText, where a cap of 19 would accept its first part.
  if (!ReadCapped(installPath, kDateLength + 1, installDate) || !IsDateText(installDate)) {
    installDate = DateText(Now());
    if (!WriteAtomically(installPath, installDate))
      KIV_LOG(kiv::kLogWarning, "[SendInfo] cannot write the install date");
  }

  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  PlatformDeviceInfo device;
  const std::string country = config.localeCountry.size() == 2 ? config.localeCountry : std::string("XX");
  std::string query = "game=" + gameCode_ + "&country=" + country + "&lg=" + kPromotionLanguages[languageIndex] +
                      "&ver=" + kReportVersion + "&d=" + device.GetModel() + "&f=" + device.GetOsVersion() +
                      "&udid=" + kPromotionDeviceId + "&date_r=" + installDate + "&g_ver=" + version +
                      "&ddate=" + DateText(Now());
  if (resume_) query += "&resume=1";
  // Spaces are removed before the identifiers are added, so a model "A 5" goes as "A5" while the
  // vendor identifier is left as it came.
  RemoveSpaces(query);
  // The advertising identifier is never known here: the zero identifier goes, with the user's choice.
  std::string vendor = PlatformIdentity::GetIdentifierForVendor();
  if (vendor.empty()) vendor = kZeroUuid;
  query += std::string("&idfa_optout=") + (config.advertisingTrackingEnabled ? "0" : "1");
  query += std::string("&idfa=") + kZeroUuid + "&idfv=" + vendor;
  query += "&fbId=";
  query_ = query;

  trackingBaseUrl_ = PromotionBaseUrl(baseUrl);
  // Without a base address nothing is queued: the report counts as finished, with its query filled
  // in and no new link.
  if (trackingBaseUrl_.empty()) {
    finished_ = true;
    return;
  }
  linkToSend_ = trackingBaseUrl_ + "redir/iphoneloading.php?data=" + EncryptPromotionQuery(query_) + "&enc=2";
  KIV_LOG(kiv::kLogInfo, "linkToSend=%sredir/iphoneloading.php (%zu bytes)", trackingBaseUrl_.c_str(),
          linkToSend_.size());
  // The queued task owns a reference, so the report survives until its send even if the caller
  // drops the pointer from Start.
  std::shared_ptr<SendInfo> self = shared_from_this();
  kiv::MainThreadQueue::Instance().PostAfter(0, [self] { self->SendNow(); });
}

void SendInfo::SendNow() {
  std::string log;
  std::string body = "&data=";
  // With a missing or damaged log the body is just "&data=", and the report itself still goes.
  if (ReadCapped(DocumentPath(kFailedSendLogFile), kFailedSendLogReadCap, log)) {
    if (IsFailedSendLog(log)) {
      body += log;
    } else {
      KIV_LOG(kiv::kLogWarning, "[SendInfo] the failed-send log is damaged: not sent");
    }
  }
  inFlight_ = true;
  PromotionHttp::Request request;
  request.url = linkToSend_;
  request.post = true;
  request.body = body;
  std::shared_ptr<SendInfo> self = shared_from_this();
  PromotionHttp::Instance().Send(request, [self](const PromotionHttp::Answer& answer) {
    self->inFlight_ = false;
    if (answer.ok) {
      self->ConnectionDidFinishLoading();
    } else {
      self->ConnectionDidFail();
    }
  });
  // The connection keeps the report alive until it ends, and every end finishes the report, so the
  // time-out needs no reference of its own.
  const std::uint64_t generation = ++timerGeneration_;
  std::weak_ptr<SendInfo> weak = self;
  // The factor 1000 turns milliseconds into microseconds, and the cast makes the product 64 bits
  // wide: 10000 becomes 10000000.
  kiv::MainThreadQueue::Instance().PostAfter(
      static_cast<std::int64_t>(kiv::PlatformConfig::Instance().promotionSendTimeoutMs) * 1000, [weak, generation] {
        const std::shared_ptr<SendInfo> report = weak.lock();
        // A time-out started as generation 1 finds 2 once FinishLoad has run, and does nothing.
        if (report && report->timerGeneration_ == generation) report->FailedToSend();
      });
}

void SendInfo::AppendFailedSend() {
  const std::string path = DocumentPath(kFailedSendLogFile);
  std::string log;
  // One byte past the cap tells a full log from one just under it.
  if (ReadCapped(path, kFailedSendLogReadCap + 1, log)) {
    // The size is tested before appending, so a log of 4999 characters can still grow by a
    // 21-character record to 5020. That stays below the read cap of 5032, so SendNow reads it
    // whole.
    if (log.size() >= kFailedSendLogCap) return;
    if (!IsFailedSendLog(log)) {
      KIV_LOG(kiv::kLogWarning, "[SendInfo] the failed-send log is damaged: started anew");
      log.clear();
    }
  }
  log += DateText(Now()) + (resume_ ? "F#" : "#");
  if (!WriteAtomically(path, log)) KIV_LOG(kiv::kLogWarning, "[SendInfo] cannot write the failed-send log");
}

void SendInfo::FailedToSend() {
  AppendFailedSend();
  FinishLoad();
}

void SendInfo::ConnectionDidFail() {
  AppendFailedSend();
  FailedToSend();
}

void SendInfo::ConnectionDidFinishLoading() {
  const std::string path = DocumentPath(kFailedSendLogFile);
  std::error_code error;
  // A missing log is not created. An emptied one still passes IsFailedSendLog and adds nothing to
  // the next body.
  if (std::filesystem::exists(path, error) && !WriteAtomically(path, ""))
    KIV_LOG(kiv::kLogWarning, "[SendInfo] cannot empty the failed-send log");
  KIV_LOG(kiv::kLogInfo, "connectionDidFinishLoading...");
  FinishLoad();
}

void SendInfo::FinishLoad() {
  ++timerGeneration_;  // the time-out no longer fires
  finished_ = true;
}
