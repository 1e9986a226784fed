#pragma once
// SendInfo: one game-information report to the promotion server. At start and at each return to
// the foreground the game reports its code, version and language, the device, the country, the
// install date and its identifiers, as an encrypted query in the address of a POST; the body
// carries the dates of earlier reports that failed ("dateS" in the documents folder) until one gets
// through. "dateI" keeps the install date. Both files are written whole and atomically.
//
// The object lives through its scheduled send, its connection and its time-out; a time-out does
// not cancel the connection, whose later end is still handled, and finishing twice is harmless.
// Main thread only.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class SendInfo : public std::enable_shared_from_this<SendInfo> {
 public:
  // The report protocol's version.
  static constexpr const char* kReportVersion = "1.7.0";
  // Records are appended to the failed-send log only while it holds fewer characters than this.
  static constexpr std::size_t kFailedSendLogCap = 5000;
  // The most of the failed-send log that is read: the cap and one record past it.
  static constexpr std::size_t kFailedSendLogReadCap = kFailedSendLogCap + 32;
  static constexpr const char* kInstallDateFile = "dateI";
  static constexpr const char* kFailedSendLogFile = "dateS";

  // The wall clock the dates are taken from (null: the system's); tests set it.
  static void SetClock(std::function<std::time_t()> clock);
  // A date in the reports' form, "yyyy-MM-dd_HH:mm:ss", in local time.
  static std::string DateText(std::time_t when);
  // Whether the text is a run of failed-send records ("<date>#" or "<date>F#").
  static bool IsFailedSendLog(std::string_view text);

  // Starts one report: composes it now and sends it at the next drain of the main-thread queue.
  static std::shared_ptr<SendInfo> Start(const std::string& languageCode, const std::string& version,
                                         const std::string& gameCode, bool resume, std::int32_t gameNumber,
                                         const std::string& baseUrl);

  // Composes the report for the language (the first table code equal ignoring case; 0 when none).
  void SendGameInfoWithLanguage(const std::string& languageCode, const std::string& version,
                                const std::string& gameCode, bool resume, std::int32_t gameNumber,
                                const std::string& baseUrl);
  // Composes the report (an index outside the table counts as 0) and schedules its send.
  void SendGameInfo(int languageIndex, const std::string& version, const std::string& gameCode, bool resume,
                    std::int32_t gameNumber, const std::string& baseUrl);

  const std::string& LinkToSend() const { return linkToSend_; }
  const std::string& Query() const { return query_; }
  bool Finished() const { return finished_; }

 private:
  void SendNow();
  void FailedToSend();
  void ConnectionDidFail();
  void ConnectionDidFinishLoading();
  void FinishLoad();
  // Appends one record for now while the log is under its cap.
  void AppendFailedSend();

  std::string gameCode_;  // SENDINFO_GAME_CODE: empty unless longer than two characters
  std::string trackingBaseUrl_;
  std::string linkToSend_;
  std::string query_;
  bool resume_ = false;
  bool inFlight_ = false;
  bool finished_ = false;
  std::uint64_t timerGeneration_ = 0;
};
