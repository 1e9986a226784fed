/*
 * Reads locale records and character maps from JSON and formats dates and durations with the
 * record in use. The TextFormats constructor loads the maps, creates the number formatters and
 * fills table_, with the built-in unset locale first. SelectLocale then copies one record into
 * current_, which FormatDate, FormatDuration and the number format getters read; until it
 * succeeds, current_ has empty formats, and dates and durations come out empty. ReadJsonString
 * leaves its target alone on a miss, so defaults are set first and read over afterwards.
 */
#include "text/TextFormats.h"

#include <ctime>
#include <string>

#include "core/Log.h"
#include "stream/StreamManager.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"
#include "core/Utf8.h"

namespace kiv {
namespace {

std::string_view StringOf(const rapidjson::Value& v) { return {v.GetString(), v.GetStringLength()}; }

// The first character of a JSON string (lenient decoding); false for the empty string.
bool FirstChar(const rapidjson::Value& v, std::uint32_t& out) {
  const std::string_view s = StringOf(v);
  if (s.empty()) return false;
  const char* cursor = s.data();
  out = DecodeUtf8Char(cursor, s.data() + s.size());
  return true;
}

std::vector<std::uint32_t> Codepoints(const String& text) {
  std::vector<std::uint32_t> out;
  Utf8ToCodepoints(text.CStr(), out);
  return out;
}

// The order must follow PlainAtom, and that of kFullNames must follow FullAtom, because ReadAtoms
// stores the text of names[i] at index i.
constexpr const char* kPlainNames[kPlainAtomCount] = {"day",    "day_separator",    "hour",  "hour_separator",
                                                      "minute", "minute_separator", "second"};
constexpr const char* kFullNames[kFullAtomCount] = {
    "day",    "days",    "day_separator",    "hour",   "hours",  "hour_separator",
    "minute", "minutes", "minute_separator", "second", "seconds"};

template <std::size_t N>
void ReadAtoms(const rapidjson::Value& atoms, const char* group, const char* const (&names)[N],
               std::array<String, N>& out) {
  const auto it = atoms.FindMember(group);
  if (it == atoms.MemberEnd() || !it->value.IsObject()) return;
  for (std::size_t i = 0; i < N; ++i) ReadJsonString(it->value, names[i], out[i]);
}

}  // namespace

// ---- JSON helpers ------------------------------------------------------------------------------

bool ParseJsonBytes(const void* bytes, std::size_t size, rapidjson::Document& document) {
  // This check runs before parsing; on refusal the document is set to null so that earlier
  // contents are not taken for the result.
  if (json::RefusesNesting(std::string_view(static_cast<const char*>(bytes), size), "A locale file")) {
    document.SetNull();
    return false;
  }
  document.Parse<rapidjson::kParseIterativeFlag>(static_cast<const char*>(bytes), size);
  return !document.HasParseError();
}

bool LoadJsonFile(const String& name, rapidjson::Document& document) {
  std::unique_ptr<IStream> stream = StreamManager::Instance().CreateStream(name);
  if (!stream || !stream->Open()) return false;
  const std::uint32_t size = stream->GetSize();
  // The buffer is sized from the stream and later cut to what was read: with 80 of 100 bytes
  // delivered, the 20 filler zeros are not parsed. An empty file fails as invalid JSON.
  std::string bytes(size, '\0');
  stream->Seek(0);
  const std::uint32_t got = size ? stream->Read(bytes.data(), size) : 0;
  if (stream->IsOpen()) stream->Close();
  bytes.resize(got);
  if (!ParseJsonBytes(bytes.data(), bytes.size(), document)) {
    KIV_LOG(kLogWarning, "[Localization] '%s' is not valid JSON (offset %u)", name.CStr(),
            static_cast<unsigned>(document.GetErrorOffset()));
    return false;
  }
  return true;
}

bool ReadJsonString(const rapidjson::Value& object, const char* name, String& out) {
  // FindMember needs an object, so this test comes first. An empty JSON string counts as present
  // and overwrites out.
  if (!object.IsObject()) return false;
  const auto it = object.FindMember(name);
  if (it == object.MemberEnd() || !it->value.IsString()) return false;
  out = String(StringOf(it->value));
  return true;
}

// ---- CharMap -----------------------------------------------------------------------------------

void CharMap::Build(const rapidjson::Value& document, Direction direction) {
  // Entries are added to what the map already holds; nothing is cleared first.
  if (!document.IsArray()) return;
  for (const auto& element : document.GetArray()) {
    if (!element.IsObject()) continue;
    const auto in = element.FindMember("in");
    const auto out = element.FindMember("out");
    if (in == element.MemberEnd() || out == element.MemberEnd() || !in->value.IsString() || !out->value.IsString())
      continue;
    std::uint32_t a, b;
    if (!FirstChar(in->value, a) || !FirstChar(out->value, b)) continue;
    // For {"in": "e", "out": "E"} followed by {"in": "é", "out": "E"}, kInToOut maps both letters
    // to E, while kOutToIn maps E to e only, so element order matters.
    if (direction == kOutToIn) std::swap(a, b);
    map_.emplace(a, b);  // the first element for a key wins
  }
}

bool CharMap::LoadFile(const String& name, Direction direction) {
  rapidjson::Document document;
  if (!LoadJsonFile(name, document)) return false;
  Build(document, direction);
  return true;
}

std::uint32_t CharMap::Map(std::uint32_t codepoint) const {
  if (codepoint < '0') return codepoint;
  const auto it = map_.find(codepoint);
  return it == map_.end() ? codepoint : it->second;
}

std::string CharMap::Apply(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  const char* cursor = text.data();
  const char* const end = text.data() + text.size();
  while (cursor < end) {
    // Each character is decoded, mapped and encoded anew; DecodeUtf8Char moves the cursor, which
    // ends the loop. The result can outgrow the reserved size when a mapped character needs more
    // bytes.
    const std::uint32_t cp = Map(DecodeUtf8Char(cursor, end));
    std::uint8_t bytes[4];
    std::uint32_t n = 0;
    Utf32ToUtf8(&cp, 1, bytes, &n);
    out.append(reinterpret_cast<const char*>(bytes), n);
  }
  return out;
}

String CharMap::Apply(const String& text) const {
  // With nothing to map, the text is returned as it is, without the decoding round.
  if (map_.empty() || text.IsEmpty()) return text;
  return String(std::string_view(Apply(text.View())));
}

// ---- LocaleFormat ------------------------------------------------------------------------------

std::int32_t ParseCapitalMode(std::string_view text) {
  const String s(text);
  if (StringEqualsNoCase(s, "DEFAULT")) return kCapitalDefault;
  if (StringEqualsNoCase(s, "NOACCENTS")) return kCapitalNoAccents;
  return kCapitalNone;
}

namespace {
// What the record of the unset locale and the defaults of a "langs.json" element share.
LocaleFormat CommonDefaults() {
  LocaleFormat f;
  f.currencyStyle = kNumberStyleDot;
  f.quantityStyle = kNumberStyleDot;
  f.capitalMode = kCapitalNone;
  f.date = "D/M/Y";
  f.time = "%H:%M";
  f.customTime = "%H:%M:%S";
  f.percentage = "%s%%";
  f.crono = "%d:%d:%d";
  f.abbreviation = {'.'};
  f.abbreviationName = {'.'};
  return f;
}
}  // namespace

LocaleFormat LocaleFormat::ElementDefaults() {
  LocaleFormat f = CommonDefaults();
  f.interval = "%H:%M:%S";
  f.intervalDay = "%%d %H:%M:%S";
  f.intervalDays = "%%d %H:%M:%S";
  f.periodSeconds = "%Ss";
  f.periodMinutes = "%Mm";
  f.periodHours = "%Hh";
  f.periodDays = "%%dd";
  // All atoms get "%d" first and the separators are then overwritten, so the loop has to come
  // before them. clippedAtoms has no defaults and stays empty until read.
  for (std::size_t i = 0; i < kPlainAtomCount; ++i) f.plainAtoms[i] = "%d";
  f.plainAtoms[kPlainDaySeparator] = " ";
  f.plainAtoms[kPlainHourSeparator] = ":";
  f.plainAtoms[kPlainMinuteSeparator] = ":";
  for (std::size_t i = 0; i < kFullAtomCount; ++i) f.completeAtoms[i] = "%d";
  f.completeAtoms[kAtomDaySeparator] = " ";
  f.completeAtoms[kAtomHourSeparator] = ":";
  f.completeAtoms[kAtomMinuteSeparator] = ":";
  return f;
}

LocaleFormat LocaleFormat::UnsetLocaleRecord() {
  LocaleFormat f = CommonDefaults();
  f.interval = "%j %H:%M:%S";
  return f;
}

// ---- TextFormats -------------------------------------------------------------------------------

TextFormats::TextFormats(const LocalizationManager& manager) : manager_(manager) {
  // Load results are ignored: a missing file leaves the map empty, and Apply then returns texts
  // unchanged.
  capitalization_.LoadFile("capitalization.json", CharMap::kInToOut);
  decapitalization_.LoadFile("capitalization.json", CharMap::kOutToIn);
  noAccent_.LoadFile("noaccent.json", CharMap::kInToOut);

  // Formatter dereferences its slot without a null test, so each style needs an entry here.
  formatters_[kNumberStyleComma] = std::make_unique<CommaNumberFormat>();
  formatters_[kNumberStyleDot] = std::make_unique<DotNumberFormat>();
  formatters_[kNumberStyleDot5] = std::make_unique<Dot5NumberFormat>();
  formatters_[kNumberStyleSpace] = std::make_unique<SpaceNumberFormat>();
  formatters_[kNumberStyleSpace5] = std::make_unique<Space5NumberFormat>();

  rapidjson::Document langs;
  const bool haveLangs = LoadJsonFile("langs.json", langs);
  // This goes in before the file's records because emplace keeps the first: an element whose code
  // parses to the unset locale cannot replace it.
  table_.emplace(kUnsetLocale, LocaleFormat::UnsetLocaleRecord());
  if (haveLangs) AddRecords(langs);
}

void TextFormats::AddRecords(const rapidjson::Value& document) {
  if (!document.IsArray()) return;
  for (const auto& element : document.GetArray()) {
    if (!element.IsObject()) continue;
    String code;
    if (!ReadJsonString(element, "code", code)) continue;  // absent, null or not a text

    // Each element starts from fresh defaults, so nothing carries over from the element before.
    LocaleFormat f = LocaleFormat::ElementDefaults();
    String text;
    if (ReadJsonString(element, "currency", text)) f.currencyStyle = ParseNumberStyle(text.View());
    if (ReadJsonString(element, "quantity", text)) f.quantityStyle = ParseNumberStyle(text.View());
    if (ReadJsonString(element, "capital", text)) f.capitalMode = ParseCapitalMode(text.View());
    ReadJsonString(element, "date", f.date);
    ReadJsonString(element, "time", f.time);
    ReadJsonString(element, "interval", f.interval);
    ReadJsonString(element, "interval_day", f.intervalDay);
    ReadJsonString(element, "interval_days", f.intervalDays);
    ReadJsonString(element, "period_seconds", f.periodSeconds);
    ReadJsonString(element, "period_minutes", f.periodMinutes);
    ReadJsonString(element, "period_hours", f.periodHours);
    ReadJsonString(element, "period_days", f.periodDays);
    ReadJsonString(element, "custom_time", f.customTime);
    ReadJsonString(element, "percentage", f.percentage);
    ReadJsonString(element, "crono", f.crono);
    if (ReadJsonString(element, "abbreviation", text)) f.abbreviation = Codepoints(text);
    if (ReadJsonString(element, "abbreviationName", text)) f.abbreviationName = Codepoints(text);

    const auto atoms = element.FindMember("atoms");
    if (atoms != element.MemberEnd() && atoms->value.IsObject()) {
      const auto plain = atoms->value.FindMember("plain");
      if (plain != atoms->value.MemberEnd()) {
        ReadAtoms(atoms->value, "plain", kPlainNames, f.plainAtoms);
        // "complete" is only read beside "plain".
        ReadAtoms(atoms->value, "complete", kFullNames, f.completeAtoms);
      }
      ReadAtoms(atoms->value, "clipped", kFullNames, f.clippedAtoms);
    }

    table_.emplace(Locale::Parse(code), std::move(f));  // the first element of a locale wins
  }
}

// The manager is asked at the time of the call, so a locale change takes effect here only after
// another call.
bool TextFormats::SelectLocale() { return SelectLocale(manager_.CurrentLocale()); }

bool TextFormats::SelectLocale(const Locale& requested) {
  const Locale locale = requested.Normalized();
  auto it = table_.find(locale);
  // A region without its own record falls back to the same language and script: pt-BR can use the
  // record of pt.
  if (it == table_.end()) it = table_.find(Locale(locale.language, locale.script, Locale::kUnsetRegion));
  if (it == table_.end()) return false;
  // This is a copy, so records added later do not change the formats in use.
  current_ = it->second;
  return true;
}

const NumberFormat& TextFormats::Formatter(std::int32_t style) const {
  if (style < 0 || style >= kNumberStyleCount) style = kNumberStyleDot;
  return *formatters_[style];
}

namespace {
// strftime into a bounded buffer; a result that does not fit is empty.
std::string FormatTime(const String& format, const std::tm& tm) {
  if (format.IsEmpty()) return std::string();
  char buffer[256];
  // strftime returns 0 when the result and its null do not fit in 256 bytes, and the buffer
  // contents are then undefined, so only n characters are used.
  const std::size_t n = std::strftime(buffer, sizeof buffer, format.CStr(), &tm);
  return std::string(buffer, n);
}
}  // namespace

String TextFormats::FormatDate(std::uint32_t secondsSince1970) const {
  const std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return String();
  return String(std::string_view(FormatTime(current_.date, tm)));
}

String TextFormats::FormatDuration(std::uint32_t seconds) const {
  // The duration is treated as a moment after the start of 1970 in UTC, so tm_yday counts whole
  // days and no time zone shifts the hours. For 93784 seconds, tm_yday is 1 and the time 02:03:04;
  // the default "%%d %H:%M:%S" becomes "%d 02:03:04" and then "1 02:03:04".
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return String();
  const int days = tm.tm_yday;  // durations of a year or more wrap around
  const String& format = days == 0 ? current_.interval : (days == 1 ? current_.intervalDay : current_.intervalDays);
  const std::string text = FormatTime(format, tm);
  // Under one day strftime is the only step. Day formats pass through two, so a literal percent
  // sign is written "%%" in interval but "%%%%" in the day formats.
  if (days == 0) return String(std::string_view(text));
  // The "%%d" of the format has become "%d": the day count goes in through the checked formatter.
  return SafeFormat(std::string_view(text), days);
}

}  // namespace kiv
