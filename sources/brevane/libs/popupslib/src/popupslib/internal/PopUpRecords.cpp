/*
 * Sorts followed links into click types, writes and reads the install note, and builds the two
 * tracking events. A note is made by escaping each text and joining the fields with "|"; reading
 * splits at the raw separators first and unescapes afterwards, so a "|" inside a text cannot shift
 * the fields. Both event makers start from the same internal event and add their record's fields
 * to it. Nothing here keeps state between calls.
 */
#include "popupslib/internal/PopUpRecords.h"

#include <charconv>
#include <vector>

#include "tracking/Event.h"
#include "tracking/Value.h"

namespace {

// "%" has to be escaped along with "|": otherwise a text that literally holds "%7C" would come
// back as "|". Escaped, it travels as "%257C" and returns unchanged.
std::string EscapeField(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '%')
      out += "%25";
    else if (c == '|')
      out += "%7C";
    else
      out += c;
  }
  return out;
}

// "%25" and "%7C" (either case) back to their bytes; any other "%" stays as it is.
std::string UnescapeField(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two characters must follow the "%", so a cut-off code such as "a%7" is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      const std::string code = text.substr(i + 1, 2);
      if (code == "25") {
        out += '%';
        // Together with the loop's own step this passes the whole code, and the decoded "%" is not
        // looked at again: "%257C" gives "%7C", not "|".
        i += 2;
        continue;
      }
      if (code == "7C" || code == "7c") {
        out += '|';
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The fields between "|": an empty one between two separators counts, one after a final separator
// does not.
std::vector<std::string> SplitNote(const std::string& note) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  // Stopping at the end of the text is what drops the field after a final separator: "a||" gives
  // "a" and one empty field, and an empty note gives no fields.
  while (from < note.size()) {
    const std::size_t separator = note.find('|', from);
    if (separator == std::string::npos) {
      fields.push_back(note.substr(from));
      break;
    }
    fields.push_back(note.substr(from, separator - from));
    from = separator + 1;
  }
  return fields;
}

void SetInt(vtotv3::Event& event, const char* name, std::int32_t number) {
  vtotv3::Value value(number);
  event.SetParameter(name, value.ToJson());
}

// Kept apart from the signed helper so that a pop-up type above 2147483647 does not turn negative
// on its way into the event.
void SetUnsigned(vtotv3::Event& event, const char* name, std::uint32_t number) {
  vtotv3::Value value(number);
  event.SetParameter(name, value.ToJson());
}

std::shared_ptr<vtotv3::Event> NewEvent(std::uint32_t type) {
  auto event = std::make_shared<vtotv3::Event>(false);
  event->isInternal = true;
  event->SetType(static_cast<int>(type));
  return event;
}

}  // namespace

std::int32_t ClassifyPopUpLink(const std::string& url) {
  // "autoexit:" itself contains "exit:", so it must be tested before the search below. That search
  // looks at the whole link and runs before the "goto:" test, which makes "goto:exit:" an exit.
  if (url.rfind("autoexit:", 0) == 0) return kClickAutoExit;
  if (url.find("exit:") != std::string::npos) return kClickExit;
  if (url.rfind("goto:", 0) == 0) return kClickGoto;
  return kClickOther;
}

std::string MakeInstallNote(const PopUpInstallRecord& record) {
  std::string note = "report_install";
  // This order is the note's format: ReadInstallNote assigns the texts by position, so a change
  // here must be made there too.
  for (const std::string* text : {&record.clickTypeRedirection, &record.promotedGame, &record.pointcutArguments,
                                  &record.pointcutId, &record.popupId, &record.hostGame, &record.actionId})
    note += "|" + EscapeField(*text);
  return note + "|" + std::to_string(record.popupType);
}

PopUpInstallRecord ReadInstallNote(const std::string& note) {
  const std::vector<std::string> fields = SplitNote(note);
  PopUpInstallRecord record;
  // Pointers to the record's own members, in the order MakeInstallNote writes them. Text i comes
  // from field i + 1, because field 0 is the leading word.
  std::string* texts[] = {&record.clickTypeRedirection,
                          &record.promotedGame,
                          &record.pointcutArguments,
                          &record.pointcutId,
                          &record.popupId,
                          &record.hostGame,
                          &record.actionId};
  for (std::size_t i = 0; i < 7; ++i)
    if (i + 1 < fields.size()) *texts[i] = UnescapeField(fields[i + 1]);
  if (fields.size() >= 9) {
    const std::string& number = fields[8];
    std::uint32_t type = 0;
    // The number must fill the whole field and fit 32 bits: "12x" stops early, "-1" does not parse
    // and "4294967296" overflows, and each of these gives 0.
    const std::from_chars_result read = std::from_chars(number.data(), number.data() + number.size(), type);
    record.popupType = read.ec == std::errc() && read.ptr == number.data() + number.size() ? type : 0;
  }
  return record;
}

std::shared_ptr<vtotv3::Event> MakePopUpClickEvent(const PopUpClickRecord& record) {
  std::shared_ptr<vtotv3::Event> event = NewEvent(kPopUpClickEvent);
  event->SetStringParameter("action_id", record.actionId);
  event->SetStringParameter("click_type_redirection", record.clickTypeRedirection);
  event->SetStringParameter("pointcut_arguments", record.pointcutArguments);
  event->SetStringParameter("pointcut_id", record.pointcutId);
  event->SetStringParameter("popup_id", record.popupId);
  event->SetStringParameter("promoted_game", record.promotedGame);
  SetInt(*event, "click_type", record.clickType);
  SetUnsigned(*event, "popup_type", record.popupType);
  return event;
}

std::shared_ptr<vtotv3::Event> MakePopUpInstallEvent(const PopUpInstallRecord& record) {
  std::shared_ptr<vtotv3::Event> event = NewEvent(kPopUpInstallEvent);
  event->SetStringParameter("action_id", record.actionId);
  event->SetStringParameter("click_type_redirection", record.clickTypeRedirection);
  event->SetStringParameter("host_game", record.hostGame);
  event->SetStringParameter("pointcut_arguments", record.pointcutArguments);
  event->SetStringParameter("pointcut_id", record.pointcutId);
  event->SetStringParameter("popup_id", record.popupId);
  event->SetStringParameter("promoted_game", record.promotedGame);
  // An install record carries no click type of its own, so each install event gets this fixed one.
  SetInt(*event, "click_type", kClickInstall);
  SetUnsigned(*event, "popup_type", record.popupType);
  return event;
}
