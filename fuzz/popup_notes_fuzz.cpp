// Texts of the pop-up links from outside: an install note from the shared keychain (any bytes) is
// read into its record, written again and read back to the same record; a link URL is classified
// and its survey query built, whose values may hold nothing but unreserved bytes and %XX escapes.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "popupslib/PopUpsLib.h"
#include "popupslib/internal/PopUpRecords.h"

namespace {

bool SameRecord(const PopUpInstallRecord& a, const PopUpInstallRecord& b) {
  return a.clickTypeRedirection == b.clickTypeRedirection && a.promotedGame == b.promotedGame &&
         a.pointcutArguments == b.pointcutArguments && a.pointcutId == b.pointcutId && a.popupId == b.popupId &&
         a.hostGame == b.hostGame && a.actionId == b.actionId && a.popupType == b.popupType;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const PopUpInstallRecord record = ReadInstallNote(text);
  const std::string note = MakeInstallNote(record);
  fuzz::Check(note.rfind("report_install|", 0) == 0);
  fuzz::Check(SameRecord(ReadInstallNote(note), record));

  const std::int32_t type = ClassifyPopUpLink(text);
  fuzz::Check(type == kClickAutoExit || type == kClickExit || type == kClickGoto || type == kClickOther);
  const std::string query = PopUpsLib::BuildSurveyQuery(text, text, text, text, text, text);
  fuzz::Check(query[0] == '?' || query[0] == '&');
  for (std::size_t i = 1; i < query.size(); ++i) {
    const auto c = static_cast<unsigned char>(query[i]);
    fuzz::Check(std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%' || c == '&' || c == '=');
  }
  return 0;
}
