#pragma once
// Text tables: text keys ("STR_MENU_LOCAL_SAVE") to the localized texts of the current locale.
//
// ".texts" file, all numbers unsigned 32-bit little-endian:
//   count, base
//   count index entries: key length n, n key bytes, text offset
//   text records anywhere in the file, at base + text offset: text length m, m bytes of UTF-8
// A text may include other texts by key: "Hello {{NAME}}!". References are expanded when a file is
// loaded; a reference to a missing key gives "???", a reference cycle gives nothing.
//
// Texts of the current locale can be overridden per locale from plain files (in the working
// directory, and downloaded updates in the caches folder). With the current locale French, every
// text read passes through the French fix of "frenchfix.json".
//
// The files are outside data: every count, length and offset is checked against the real size of
// the stream. A damaged index stops at the first entry that does not fit; a text record that does
// not fit gives the empty text (in an override file: no override); both are logged once per file.
// References nest at most kMaxReferenceDepth deep, a text that was read is not read again for each
// reference to it, and the bytes references insert per load are bounded.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/KivString.h"
#include "text/Locale.h"
#include "text/TextFormats.h"

namespace kiv {

class IStream;
class LocalizationManager;

struct TextEntry {
  String text;                   // empty while not read
  std::uint8_t streamIndex = 0;  // position in the stream list; kOverrideStream for override files
  std::uint32_t offset = 0;      // absolute position of the text record in that stream
  bool loading = false;          // set while the text is being read (reference cycles)
  bool read = false;             // the text was read since the last reset
};

class TextTable {
 public:
  static constexpr std::uint8_t kOverrideStream = 255;
  static constexpr int kMaxReferenceDepth = 32;
  static constexpr std::uint64_t kExpansionBudget = 8ull << 20;  // bytes inserted by references per load

  // Reads "frenchfix.json" into the French fix.
  explicit TextTable(const LocalizationManager& manager);
  ~TextTable();
  TextTable(const TextTable&) = delete;
  TextTable& operator=(const TextTable&) = delete;

  // Loads every copy of the file that the mounted file systems have, in mount order. False when
  // there is none, or when one of them could not be opened. The locale is not used.
  bool OpenAll(const Locale& locale, const String& fileName);
  // Loads one text file: keys already known keep their entry (the first file and, within a file,
  // the first entry win); then every text loaded so far is read again.
  void LoadFile(const std::shared_ptr<IStream>& stream);

  // The text of the key in the current locale, or "???". The reference stays valid until the table
  // is next loaded or cleared; keep a copy of the handle.
  const String& Lookup(const String& key) const;
  const String& Lookup(std::string_view key) const;
  const String& Lookup(const char* key) const { return Lookup(std::string_view(key ? key : "")); }
  // The key has a text that is neither empty nor "???".
  bool HasText(const String& key) const;

  // Forgets every text, stream and override.
  void Clear();
  // Reads the override file of every supported locale: prefix + file name + ".texts". Always true.
  bool LoadAllLocales(const String& prefix);
  // Reads one override file (a plain file, not looked up in the mounted file systems); false when
  // it does not exist.
  bool LoadOverrides(const Locale& locale, const String& prefix);

  static const String& MissingText();  // "???"
  std::size_t Size() const { return table_.size(); }
  std::size_t StreamCount() const { return streams_.size(); }

 private:
  void ReadText(IStream& stream, TextEntry& entry);
  void LoadEntryText(TextEntry& entry);
  void ResetTexts();
  // Starts a file's load with the full expansion budget and no faults or warnings counted.
  void ResetLoadGuards();
  void CloseOpenedStreams();
  // Expands the references of a text into out.
  void Expand(std::string_view text, std::string& out);

  std::unordered_map<std::uint32_t, TextEntry> table_;
  std::vector<std::uint32_t> loadedKeys_;  // ascending, unique
  std::vector<std::shared_ptr<IStream>> streams_;
  std::vector<std::shared_ptr<IStream>> opened_;
  const LocalizationManager& manager_;
  CharMap frenchFix_;
  std::unordered_map<String, std::unordered_map<Locale, String>> overrides_;

  // Per-load guards against damaged or hostile files.
  int depth_ = 0;
  std::uint64_t expansionLeft_ = kExpansionBudget;
  std::uint32_t readFaults_ = 0;
  bool depthLogged_ = false;
  bool budgetLogged_ = false;
};

}  // namespace kiv
