/*
 * Reads indexed text files into a table keyed by hash and answers lookups from memory. LoadFile
 * gathers the entries of one stream through ReadIndex and then reads the texts; LoadEntryText,
 * ReadText and Expand call each other recursively when a text refers to another key. That
 * recursion shares a depth, a byte budget and a fault count, so ResetLoadGuards must run before
 * each load. Lookup prefers an override for the current locale and falls back to the main table.
 */
#include "text/TextTable.h"

#include <algorithm>

#include "core/Log.h"
#include "stream/MMapStream.h"
#include "stream/StreamManager.h"
#include "stream/StreamUtil.h"
#include "text/LocalizationManager.h"

namespace kiv {
namespace {

const String& EmptyText() {
  static const String empty;
  return empty;
}

// Entries are filed under this hash without the key itself, so keys with equal hashes share one
// entry.
std::uint32_t KeyHash(std::string_view key) { return key.empty() ? 0 : StringPool::Hash(key.data(), key.size()); }

bool ReadU32(IStream& stream, std::uint32_t& value) { return stream.ReadU32(&value) == 4; }

// Walks the index of a ".texts" stream, calling fn(key, absolute text offset) for every entry that
// lies wholly inside the stream. Answers the entries read and whether the whole index was there.
template <typename Fn>
bool ReadIndex(IStream& stream, std::uint32_t& count, std::uint32_t& read, Fn&& fn) {
  const std::uint64_t size = stream.GetSize();
  count = 0;
  read = 0;
  stream.Seek(0);
  std::uint32_t base = 0;
  if (size < 8 || !ReadU32(stream, count) || !ReadU32(stream, base)) return false;
  std::string key;
  // read rises only after a whole entry was handed over, so on failure it counts the entries
  // delivered.
  for (; read < count; ++read) {
    const std::uint64_t position = stream.Tell();
    std::uint32_t keyLength = 0;
    // Eight bytes is the smallest entry: key length, empty key, text offset. With 20 bytes left, a
    // key of 12 still fits, since 20 - 4 = 12 + 4. The sum is made in 64 bits so that a huge
    // length cannot wrap.
    if (size - position < 8 || !ReadU32(stream, keyLength)) return false;
    // The key and its text offset must both be there.
    if (size - position - 4 < std::uint64_t{keyLength} + 4) return false;
    // Resized only after the length check, so a damaged length cannot ask for a huge buffer. The
    // buffer is reused, so fn must not keep its view.
    key.resize(keyLength);
    if (keyLength && stream.Read(key.data(), keyLength) != keyLength) return false;
    std::uint32_t textOffset = 0;
    if (!ReadU32(stream, textOffset)) return false;
    // fn may move the stream but must put it back, because the next entry is read from the current
    // position.
    fn(std::string_view(key), std::uint64_t{base} + textOffset);
  }
  return true;
}

// Offsets beyond 32 bits cannot be inside a stream; they are kept as an offset that never fits.
std::uint32_t StoredOffset(std::uint64_t offset) {
  // A plain cast would wrap: base 0xFFFFFFF0 plus offset 0x20 would become 0x10 and point into the
  // file.
  return offset > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(offset);
}

}  // namespace

const String& TextTable::MissingText() {
  static const String missing("???");
  return missing;
}

TextTable::TextTable(const LocalizationManager& manager) : manager_(manager) {
  frenchFix_.LoadFile("frenchfix.json", CharMap::kInToOut);
}

TextTable::~TextTable() { CloseOpenedStreams(); }

bool TextTable::OpenAll(const Locale& /*locale*/, const String& fileName) {
  std::vector<std::unique_ptr<IStream>> streams = StreamManager::Instance().CreateAllStreams(fileName);
  if (streams.empty()) return false;
  bool all = true;
  for (auto& s : streams) {
    if (!s) {
      all = false;
      continue;
    }
    std::shared_ptr<IStream> stream(std::move(s));
    if (!stream->Open()) {
      KIV_LOG(kLogWarning, "[TextTable] cannot open '%s'", fileName.CStr());
      all = false;
      continue;
    }
    LoadFile(stream);
    // LoadFile closes only streams that LoadEntryText opened, so one that came in open is closed
    // here. It stays in streams_ to be reopened by later loads.
    if (stream->IsOpen()) stream->Close();
  }
  return all;
}

void TextTable::LoadFile(const std::shared_ptr<IStream>& stream) {
  if (!stream) return;
  // Stream indexes are 8 bits wide and 255 marks overrides, leaving 0 to 254 for files.
  if (streams_.size() >= kOverrideStream) {
    KIV_LOG(kLogError, "[TextTable] too many text files (%u); file ignored", static_cast<unsigned>(streams_.size()));
    return;
  }
  ResetTexts();
  streams_.push_back(stream);
  const auto streamIndex = static_cast<std::uint8_t>(streams_.size() - 1);
  ResetLoadGuards();

  std::uint32_t count = 0, read = 0;
  const bool whole = ReadIndex(*stream, count, read, [&](std::string_view key, std::uint64_t offset) {
    const std::uint32_t hash = KeyHash(key);
    TextEntry entry;
    entry.streamIndex = streamIndex;
    entry.offset = StoredOffset(offset);
    table_.emplace(hash, std::move(entry));  // an existing entry stays unchanged
    loadedKeys_.push_back(hash);
  });
  if (!whole) {
    KIV_LOG(kLogWarning, "[TextTable] damaged text file: index read up to entry %u of %u", read, count);
  }
  // Keys of earlier files can be listed again, and std::unique drops only neighbours, so sorting
  // comes first.
  std::sort(loadedKeys_.begin(), loadedKeys_.end());
  loadedKeys_.erase(std::unique(loadedKeys_.begin(), loadedKeys_.end()), loadedKeys_.end());
  CloseOpenedStreams();

  for (const std::uint32_t hash : loadedKeys_) {
    const auto it = table_.find(hash);
    if (it != table_.end()) LoadEntryText(it->second);
  }
  CloseOpenedStreams();
  if (readFaults_ > 0) {
    KIV_LOG(kLogWarning, "[TextTable] damaged text file: %u text record(s) outside the file", readFaults_);
  }
}

void TextTable::LoadEntryText(TextEntry& entry) {
  if (entry.streamIndex >= streams_.size()) return;
  IStream& stream = *streams_[entry.streamIndex];
  if (!stream.IsOpen()) {
    // On failure the text stays empty and read stays false, so the next reference tries again.
    if (!stream.Open()) return;
    opened_.push_back(streams_[entry.streamIndex]);
  }
  ReadText(stream, entry);
}

void TextTable::ReadText(IStream& stream, TextEntry& entry) {
  // An outer read may be midway through this same stream, as ReadIndex is for override files, so
  // the position is restored at the end.
  const std::uint32_t saved = stream.Tell();
  entry.loading = true;
  ++depth_;

  std::string raw;
  bool ok = false;
  const std::uint64_t size = stream.GetSize();
  const std::uint64_t offset = entry.offset;
  if (offset + 4 <= size) {
    stream.Seek(entry.offset);
    std::uint32_t length = 0;
    // With size 100 and offset 90, the length field takes four bytes and at most 6 bytes of text
    // fit.
    if (ReadU32(stream, length) && std::uint64_t{length} <= size - offset - 4) {
      raw.resize(length);
      ok = length == 0 || stream.Read(raw.data(), length) == length;
    }
  }
  if (!ok) {
    ++readFaults_;
    raw.clear();
  }

  std::string expanded;
  Expand(raw, expanded);
  String text(std::string_view{expanded});
  // Runs after expansion, so inserted texts are covered too. The current locale decides, even for
  // another locale's override file.
  if (manager_.CurrentLocale().Normalized() == locales::kFrench) text = frenchFix_.Apply(text);
  entry.text = std::move(text);
  entry.read = true;

  --depth_;
  entry.loading = false;
  stream.Seek(saved);
}

// Splits the text at each "{{". For "Hi {{NAME}}!" with NAME as "Bo", "Hi " is copied, the piece
// is "NAME}}!", and "Bo" and "!" follow. Inserted text is not scanned again, as its own read
// expanded it.
void TextTable::Expand(std::string_view text, std::string& out) {
  std::size_t pos = text.find("{{");
  if (pos == std::string_view::npos) {
    out.assign(text);
    return;
  }
  out.assign(text.substr(0, pos));
  while (pos != std::string_view::npos) {
    const std::size_t start = pos + 2;
    const std::size_t next = text.find("{{", start);
    const std::string_view piece =
        text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
    pos = next;
    // Comes from "{{{{" or a "{{" ending the text; that mark is dropped.
    if (piece.empty()) continue;
    const std::size_t close = piece.find("}}");
    if (close == std::string_view::npos) {
      // An unterminated reference stays as written.
      out.append("{{");
      out.append(piece);
      continue;
    }
    const std::string_view key = piece.substr(0, close);
    const String* inserted = &MissingText();
    const auto it = table_.find(KeyHash(key));
    if (it != table_.end()) {
      TextEntry& target = it->second;
      // With A = "x{{B}}" and B = "y{{A}}", reading A first makes B "y" at that moment and A "xy".
      if (target.loading) {
        inserted = &EmptyText();  // a cycle
      } else {
        // An entry not read yet in this load is read first. A text that was read and is empty is
        // not read again: re-reading it on every reference would make a file of nested empty
        // references take exponential time.
        if (!target.read) {
          // The outermost text already counts as depth 1, so at most 32 reads are nested. A target
          // refused here keeps read false and is still read on its own turn in LoadFile.
          if (depth_ < kMaxReferenceDepth) {
            LoadEntryText(target);
          } else if (!depthLogged_) {
            depthLogged_ = true;
            KIV_LOG(kLogWarning, "[TextTable] text references nest deeper than %d; deeper ones are left empty",
                    kMaxReferenceDepth);
          }
        }
        inserted = &target.text;
      }
    }
    // A text goes in whole or not at all. Bytes count again at each level: 10 bytes put into B,
    // then B with 15 bytes put into C, cost 25.
    if (inserted->Length() <= expansionLeft_) {
      expansionLeft_ -= inserted->Length();
      out.append(inserted->View());
    } else if (!budgetLogged_) {
      budgetLogged_ = true;
      KIV_LOG(kLogWarning, "[TextTable] text references expand beyond %llu bytes; further ones are left empty",
              static_cast<unsigned long long>(kExpansionBudget));
    }
    out.append(piece.substr(close + 2));
  }
}

const String& TextTable::Lookup(const String& key) const {
  if (key.IsEmpty()) return MissingText();
  if (!overrides_.empty()) {
    const auto o = overrides_.find(key);
    if (o != overrides_.end()) {
      const auto l = o->second.find(manager_.CurrentLocale().Normalized());
      if (l != o->second.end()) return l->second;
    }
  }
  // This hash has to agree with KeyHash, which filed the entry.
  const auto it = table_.find(key.GetHash());
  return it == table_.end() ? MissingText() : it->second.text;
}

const String& TextTable::Lookup(std::string_view key) const {
  if (key.empty()) return MissingText();
  // overrides_ is keyed by String, so one is built only when overrides exist.
  if (!overrides_.empty()) return Lookup(String(key));
  const auto it = table_.find(KeyHash(key));
  return it == table_.end() ? MissingText() : it->second.text;
}

bool TextTable::HasText(const String& key) const {
  const String& text = Lookup(key);
  return !text.IsEmpty() && text.View() != MissingText().View();
}

void TextTable::ResetTexts() {
  for (auto& [hash, entry] : table_) {
    entry.text = String();
    entry.loading = false;
    entry.read = false;
  }
}

// depth_ is left out because each ReadText lowers it again before returning.
void TextTable::ResetLoadGuards() {
  expansionLeft_ = kExpansionBudget;
  readFaults_ = 0;
  depthLogged_ = false;
  budgetLogged_ = false;
}

void TextTable::CloseOpenedStreams() {
  for (auto& s : opened_)
    if (s->IsOpen()) s->Close();
  opened_.clear();
}

void TextTable::Clear() {
  CloseOpenedStreams();
  table_.clear();
  streams_.clear();
  loadedKeys_.clear();
  overrides_.clear();
}

bool TextTable::LoadAllLocales(const String& prefix) {
  for (const Locale& locale : locales::kSupported) LoadOverrides(locale.Normalized(), prefix);
  return true;
}

// Load the main files first: references are expanded here from table_, and a later LoadFile does
// not refresh the stored overrides.
bool TextTable::LoadOverrides(const Locale& locale, const String& prefix) {
  // The locale part of the name is letters only (see Locale::ToFileName), so the prefix alone
  // decides the folder.
  String path = prefix;
  path.Append(locale.FileName());
  path.AppendCStr(".texts");
  if (!stream::IsFile(path)) return false;
  MMapStream stream(path);
  // True means only that the file exists; if it cannot be opened, no override is added.
  if (!stream.Open()) return true;

  const Locale keyLocale = locale.Normalized();
  ResetLoadGuards();
  std::uint32_t count = 0, read = 0;
  const bool whole = ReadIndex(stream, count, read, [&](std::string_view key, std::uint64_t offset) {
    // This entry never enters table_, so a reference to its own key inserts the main text instead
    // of counting as a cycle.
    TextEntry entry;
    entry.streamIndex = kOverrideStream;
    entry.offset = StoredOffset(offset);
    const std::uint32_t faultsBefore = readFaults_;
    ReadText(stream, entry);
    // A text record that does not fit is no override: the main text stays in use.
    if (readFaults_ == faultsBefore) overrides_[String(key)][keyLocale] = entry.text;
  });
  // References may have opened main streams during the walk.
  CloseOpenedStreams();
  if (!whole) {
    KIV_LOG(kLogWarning, "[TextTable] damaged override file '%s': index read up to entry %u of %u", path.CStr(), read,
            count);
  }
  if (readFaults_ > 0) {
    KIV_LOG(kLogWarning, "[TextTable] damaged override file '%s': %u text record(s) outside the file", path.CStr(),
            readFaults_);
  }
  if (stream.IsOpen()) stream.Close();
  return true;
}

}  // namespace kiv
