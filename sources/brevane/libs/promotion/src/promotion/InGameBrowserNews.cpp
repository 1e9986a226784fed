// The in-game browser's news: the news page, the unread count and the read report, and the id of
// the newest read item kept per country and language under the caches folder.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/Log.h"
#include "ios/PlatformQueries.h"
#include "promotion/InGameBrowserNative.h"
#include "promotion/InGameBrowserTexts.h"
#include "promotion/PromotionHttp.h"
#include "stream/AtomicFile.h"

void InGameBrowserNative::ShowNews() {
  const std::string base = BaseURL();
  if (base.empty()) return;
  newsWereDisplayed_ = true;
  GetIGBLink();
  const std::string body = igbUrl_;
  OpenCustomLink(base + "redir/ingamenews.php?action=displayNews", &body, true);
  // Nothing opened: there is no page that was read.
  if (!isInIGBrowser_) newsWereDisplayed_ = false;
}

void InGameBrowserNative::RefreshUnreadNewsNumber() { SendNewsQuery("checkNews", false); }

void InGameBrowserNative::RefreshUnreadNewsNumberInternal() { SendNewsQuery("saveNews", true); }

void InGameBrowserNative::SendNewsQuery(const char* action, bool report) {
  // A reference to the mark of this kind of query: a count and a report can run side by side,
  // while a second query of the same kind is dropped, not queued.
  std::uint64_t& connection = report ? checkNewsNumberConnectionSave_ : checkNewsNumberConnection_;
  if (connection != 0) {
    KIV_LOG(kiv::kLogInfo, " refreshing news number in progress...");
    return;
  }
  const std::string base = BaseURL();
  if (base.empty()) return;
  lastUnreadNewsIndex_ = GetLastNewsIndex();
  GetIGBLink();
  PromotionHttp::Request request;
  request.url = base + "redir/ingamenews.php?action=" + action + "&last-id=" + std::to_string(lastUnreadNewsIndex_);
  request.post = true;
  request.body = igbUrl_;
  request.timeoutSeconds = kPageTimeoutSeconds;
  request.maxAnswerBytes = kMaxNewsAnswerBytes;
  KIV_LOG(kiv::kLogInfo, "urlString = %s", request.url.c_str());
  KIV_LOG(kiv::kLogInfo, "_igbUrl = %s", MaskedQuery(igbUrl_).c_str());
  // The answer can arrive after this object is gone; the lambda's raw this is used only while the
  // token lives.
  std::weak_ptr<bool> alive = alive_;
  // The answer must come after Send has returned: if it came inside the call, this assignment
  // would put the number back over the cleared mark and block later queries of this kind.
  connection = PromotionHttp::Instance().Send(request, [this, alive, report](const PromotionHttp::Answer& answer) {
    if (!alive.expired()) OnNewsAnswer(report, answer.ok, answer.body);
  });
}

// Clears the mark before anything else, so every early return below leaves the way open for the
// next query, and the callback may start one itself. A failed or refused answer keeps the old
// count and skips the callback.
void InGameBrowserNative::OnNewsAnswer(bool report, bool ok, const std::string& body) {
  (report ? checkNewsNumberConnectionSave_ : checkNewsNumberConnection_) = 0;
  if (!ok) {
    KIV_LOG(kiv::kLogWarning, "connection did failed with error: the news query of %s failed",
            report ? "saveNews" : "checkNews");
    return;
  }
  KIV_LOG(kiv::kLogInfo, "data = %s", body.c_str());
  const NewsAnswer answer = ReadNewsAnswer(body, report ? "current-id" : "unread");
  if (!answer.valid) {
    KIV_LOG(kiv::kLogWarning, "error parsing json: an answer of %zu bytes is no news answer", body.size());
    return;
  }
  if (!answer.success) {
    KIV_LOG(kiv::kLogWarning, "error getting news number: %s", answer.message.c_str());
    return;
  }
  // A report's answer gives the id that later queries send as last-id: with "current-id": 57 the
  // file holds "57", and the next count asks with last-id=57.
  if (report) {
    lastUnreadNewsIndex_ = answer.value;
    SaveLastNewsIndex(answer.value);
    unreadNewsNumber_ = 0;
  } else {
    unreadNewsNumber_ = answer.value;
  }
  if (unreadNewsChangedCallback_) unreadNewsChangedCallback_(unreadNewsNumber_);
}

// Nothing is put between the caches directory and the folder name, so the directory has to end in
// a slash.
std::string InGameBrowserNative::LastNewsIndexPath() const {
  return std::string(ios::GetCachesDirectory()) + "lastnewsindex/LNI_" + CountryCode() + "_" + LanguageCode() + ".txt";
}

int InGameBrowserNative::GetLastNewsIndex() const {
  const std::string path = LastNewsIndexPath();
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return 0;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  std::vector<std::uint8_t> bytes;
  if (error || size > kMaxLastNewsIndexBytes || !kiv::stream::ReadWholeFile(path, bytes)) {
    KIV_LOG(kiv::kLogWarning, "[InGameBrowser] the last-news-index file is not readable: 0 stands for it");
    return 0;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const int index = ReadLastNewsIndex(text);
  // 0 is both a valid id and the mark of unusable text; comparing with "0" tells them apart, so
  // even "00" is logged.
  if (index == 0 && text != "0")
    KIV_LOG(kiv::kLogWarning, "[InGameBrowser] the last-news-index file holds no id: 0 stands for it");
  return index;
}

bool InGameBrowserNative::SaveLastNewsIndex(int index) {
  const std::string folder = std::string(ios::GetCachesDirectory()) + "lastnewsindex";
  std::error_code error;
  // Makes only the last folder, so the caches directory must exist; a folder already there is no
  // error.
  std::filesystem::create_directory(folder, error);
  const std::string text = std::to_string(index);
  if (error || !kiv::stream::WriteFileAtomically(LastNewsIndexPath(), text.data(), text.size())) {
    KIV_LOG(kiv::kLogWarning, "[InGameBrowser] the last-news-index file could not be written");
    return false;
  }
  return true;
}
