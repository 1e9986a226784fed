#pragma once
// The records of a followed pop-up link (click event 51854) and of a promoted game installed after
// one (install event 171435), and the install note a host game leaves for the promoted game:
// "report_install", then "|" and each of the seven texts in order, then "|" and the pop-up type.
// Fields escape "%" as "%25" and "|" as "%7C", so any text round-trips.
#include <cstdint>
#include <memory>
#include <string>

namespace vtotv3 {
class Event;
}

struct PopUpClickRecord {
  std::string clickTypeRedirection;
  std::string pointcutArguments;
  std::string pointcutId;
  std::string popupId;
  std::uint32_t popupType = 0;
  std::string promotedGame;
  std::string actionId;
  std::int32_t clickType = 0;
};

struct PopUpInstallRecord {
  std::string clickTypeRedirection;
  std::string promotedGame;
  std::string pointcutArguments;
  std::string pointcutId;
  std::string popupId;
  std::string hostGame;
  std::string actionId;
  std::uint32_t popupType = 0;
};

// Click types (dimension ids of tracking).
inline constexpr std::int32_t kClickAutoExit = 176673;
inline constexpr std::int32_t kClickExit = 52455;
inline constexpr std::int32_t kClickGoto = 52453;
inline constexpr std::int32_t kClickOther = 52454;
inline constexpr std::int32_t kClickInstall = 172309;
inline constexpr std::uint32_t kPopUpClickEvent = 51854;
inline constexpr std::uint32_t kPopUpInstallEvent = 171435;

// The click type of a link: "autoexit:" first, then "exit:" anywhere, then "goto:", else other.
std::int32_t ClassifyPopUpLink(const std::string& url);
std::string MakeInstallNote(const PopUpInstallRecord& record);
// Fields 2 to 8 are the texts (missing ones empty), field 9 the type (0 when missing or not a
// number).
PopUpInstallRecord ReadInstallNote(const std::string& note);
std::shared_ptr<vtotv3::Event> MakePopUpClickEvent(const PopUpClickRecord& record);
std::shared_ptr<vtotv3::Event> MakePopUpInstallEvent(const PopUpInstallRecord& record);
