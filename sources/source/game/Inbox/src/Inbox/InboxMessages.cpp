/*
 * Keeps the inbox messages in two lists, notices and gifts, and stores both in one record
 * database. Init must run first: it creates the lists, and without them Add drops messages and
 * Save and Load do nothing. Saving writes a count record and a binary record per category; the
 * binary one holds a 32-bit number of texts, then each JSON text behind a 16-bit length, low byte
 * first. Loading walks the same layout and appends what it can parse.
 */
#include "Inbox/InboxMessages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Profile/ProfileStorage.h"
#include "core/Log.h"
#include "mirel/RecordDB.h"
#include "stream/AtomicFile.h"

namespace {
InboxMessages* g_inbox = nullptr;

kiv::String CountKey(std::int32_t category) { return kiv::String::Format("MessagesCount%d", category); }
kiv::String ArrayKey(std::int32_t category) { return kiv::String::Format("MessagesArray%d", category); }

// Writes the low byte first whatever the machine's byte order, as LoadCategory expects: 0x1234
// becomes 34 12.
void AppendU16(kiv::Buffer& out, std::uint16_t value) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  out.Append(bytes, 2);
}

void AppendU32(kiv::Buffer& out, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  out.Append(bytes, 4);
}
}  // namespace

InboxMessages::InboxMessages() { g_inbox = this; }

InboxMessages::~InboxMessages() {
  // The latest object built is the instance, so destroying an older one must not unregister its
  // successor.
  if (g_inbox == this) g_inbox = nullptr;
}

InboxMessages* InboxMessages::Instance() { return g_inbox; }

void InboxMessages::Init() {
  // Indexing creates the list if it is absent and leaves an existing one alone, so a second Init
  // keeps the messages.
  categories_[kNoticeCategory];
  categories_[kGiftCategory];
  ready_ = true;
}

std::int32_t InboxMessages::CategoryOf(std::int32_t kind) {
  switch (kind) {
    case GameMessage::kGameInboxMessage:
    case GameMessage::kActiveTLE:
    case GameMessage::kTLEFinished:
      return kNoticeCategory;
    // Any kind not named above, including an unknown one, counts as a gift.
    default:
      return kGiftCategory;
  }
}

void InboxMessages::Add(const GameMessagePtr& message) {
  if (!message) return;
  const auto found = categories_.find(CategoryOf(message->type));
  if (found == categories_.end()) return;
  found->second.push_back(message);
}

bool InboxMessages::Remove(const kiv::String& id) {
  bool removed = false;
  for (auto& [category, messages] : categories_) {
    // Every message with the id goes, in both categories; the others keep their order and null
    // entries stay.
    const auto end = std::remove_if(messages.begin(), messages.end(),
                                    [&](const GameMessagePtr& message) { return message && message->id == id; });
    if (end != messages.end()) removed = true;
    messages.erase(end, messages.end());
  }
  return removed;
}

void InboxMessages::Clear(std::int32_t category) {
  if (const auto found = categories_.find(category); found != categories_.end()) found->second.clear();
}

void InboxMessages::GetAll(std::vector<GameMessagePtr>& out) const {
  // Appends to the caller's vector without clearing it, notices before gifts.
  for (const std::int32_t category : {kNoticeCategory, kGiftCategory}) {
    if (const auto found = categories_.find(category); found != categories_.end()) {
      out.insert(out.end(), found->second.begin(), found->second.end());
    }
  }
}

// Points at the live list, not a copy, so later additions and removals show through it; null
// before Init.
const std::vector<GameMessagePtr>* InboxMessages::Category(std::int32_t category) const {
  const auto found = categories_.find(category);
  return found == categories_.end() ? nullptr : &found->second;
}

std::unique_ptr<RecordDB> InboxMessages::MakeDatabase() {
  auto db = std::make_unique<RecordDB>();
  ProfileStorage::Configure(*db, "messages", ProfileStorage::kMessagesCopies);
  // The overrides must follow Configure, which would otherwise replace them. Save and Load both
  // build their database here, so they agree on folder and key.
  if (!directory_.IsEmpty()) db->directory = directory_;
  if (!keyText_.IsEmpty()) db->cipherKey = keyText_;
  return db;
}

void InboxMessages::SaveCategory(std::int32_t category, RecordDB& db) const {
  const auto found = categories_.find(category);
  if (found == categories_.end()) return;
  // Texts too long for their 16-bit length field are left out, so that every stored length is
  // true and the texts after them stay aligned.
  std::vector<std::string> texts;
  texts.reserve(found->second.size());
  for (const GameMessagePtr& message : found->second) {
    if (!message) continue;
    const kiv::String text = GameMessage::ToJson(*message);
    if (text.Length() > kMaxTextLength) {
      KIV_LOG(kiv::kLogError, "[InboxMessages] Message '%s' is %u bytes long and is not stored", message->id.CStr(),
              text.Length());
      continue;
    }
    texts.emplace_back(text.View());
  }
  // Counts the texts kept, not the messages held, and is written even when zero: that zero tells
  // LoadCategory to stop, as no array record is set in that case.
  db.Set(CountKey(category), RecordDB::Record::Int32(static_cast<std::int32_t>(texts.size())));
  if (texts.empty()) return;
  kiv::Buffer bytes;
  // The number is repeated inside the array, and loading takes its loop bound from here. Two texts
  // of 3 and 5 bytes give 4 + 2 + 3 + 2 + 5 = 16 bytes.
  AppendU32(bytes, static_cast<std::uint32_t>(texts.size()));
  for (const std::string& text : texts) {
    AppendU16(bytes, static_cast<std::uint16_t>(text.size()));
    bytes.Append(text.data(), text.size());
  }
  db.Set(ArrayKey(category), RecordDB::Record::Binary(bytes.data, bytes.size));
}

void InboxMessages::LoadCategory(std::int32_t category, const RecordDB& db) {
  const auto found = categories_.find(category);
  if (found == categories_.end()) return;
  const RecordDB::Record& count = db.Find(CountKey(category));
  // Only a stored zero ends the load here; with a missing count the array record still decides.
  if (count.type == RecordDB::kInt32 && count.AsInt32() == 0) return;
  const RecordDB::Record& array = db.Find(ArrayKey(category));
  if (array.type != RecordDB::kBinary) return;
  const std::uint8_t* data = array.bytes.data;
  const std::uint64_t size = array.bytes.size;
  if (size < 4) return;
  const std::uint32_t texts = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                              static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
  std::uint64_t at = 4;
  for (std::uint32_t i = 0; i < texts; ++i) {
    // The position never passes the size, because both advances are checked first, so this
    // unsigned subtraction cannot wrap. A truncated array keeps the messages read so far, and an
    // oversized count ends as soon as the bytes run out.
    if (size - at < 2) {
      KIV_LOG(kiv::kLogError, "[InboxMessages] %s ends after %u of %u messages", ArrayKey(category).CStr(), i, texts);
      return;
    }
    const std::uint64_t length = static_cast<std::uint64_t>(data[at]) | static_cast<std::uint64_t>(data[at + 1]) << 8;
    at += 2;
    if (size - at < length) {
      KIV_LOG(kiv::kLogError, "[InboxMessages] %s ends after %u of %u messages", ArrayKey(category).CStr(), i, texts);
      return;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + at), static_cast<std::size_t>(length));
    at += length;
    // A text that yields no message is skipped, and the position has already moved on to the next.
    // Since the list is appended to, loading twice without Clear would duplicate its messages.
    if (GameMessagePtr message = GameMessage::FromJson(text)) found->second.push_back(std::move(message));
  }
}

void InboxMessages::Save() {
  // Before Init there are no lists, and going on would write a database without any message
  // records.
  if (!ready_) return;
  std::unique_ptr<RecordDB> db = MakeDatabase();
  SaveCategory(kNoticeCategory, *db);
  SaveCategory(kGiftCategory, *db);
  // The messages are the player's own: the folder is kept private (the file itself is written 0600).
  if (!kiv::stream::MakePrivateFolder(std::string(db->directory.View()))) {
    KIV_LOG(kiv::kLogError, "[InboxMessages] The folder '%s' cannot be made private", db->directory.CStr());
    return;
  }
  ProfileStorage::Write(*db);
}

void InboxMessages::Load() {
  if (!ready_) return;
  std::unique_ptr<RecordDB> db = MakeDatabase();
  // A failed read leaves the lists in memory as they were.
  if (!ProfileStorage::Read(*db, false)) return;
  LoadCategory(kNoticeCategory, *db);
  LoadCategory(kGiftCategory, *db);
}
