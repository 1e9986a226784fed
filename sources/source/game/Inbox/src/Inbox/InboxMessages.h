#pragma once
// InboxMessages: the store of the player's inbox messages, kept in two categories: 1 holds the
// notices and the time-limited-event messages (kinds 4, 7 and 8), 2 everything else (gifts, reward
// notices, tournament awards). Messages keep the order they were added in. The store lives from the
// game's manager start-up to shutdown; Init makes the two categories and marks it ready, and before
// that Add, Save and Load do nothing. One store at a time; game thread only.
//
// The store is saved whole, on every change, as the record database "messages": for each category
// k, the int32 record "MessagesCount<k>" and, when k holds messages, the binary record
// "MessagesArray<k>": u32 text count, then per text a u16 length and its bytes (little-endian),
// each text a message's GameMessage::ToJson form. The file is binary, written as 2 checked copies,
// enciphered under the device's identifier text, marked as the profile's files are, private to
// the user, and not written while the device has 10 MiB of free space or less (ProfileStorage).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Inbox/GameMessage.h"
#include "core/KivString.h"

class RecordDB;

class InboxMessages {
 public:
  static constexpr std::int32_t kNoticeCategory = 1;
  static constexpr std::int32_t kGiftCategory = 2;
  // A text's length is a 16-bit field: longer texts are not stored.
  static constexpr std::size_t kMaxTextLength = 65535;

  InboxMessages();
  ~InboxMessages();
  InboxMessages(const InboxMessages&) = delete;
  InboxMessages& operator=(const InboxMessages&) = delete;
  // The store while it lives; null otherwise.
  static InboxMessages* Instance();

  // Makes the two categories, empty (categories that exist keep their messages), and marks the
  // store ready.
  void Init();
  bool IsReady() const { return ready_; }

  // The category of a message kind.
  static std::int32_t CategoryOf(std::int32_t kind);
  // Appends the message to its kind's category; nothing when that category does not exist.
  void Add(const GameMessagePtr& message);
  // Removes every message with the identifier (ASCII case ignored) from every category, keeping
  // the order of the rest; whether anything was removed.
  bool Remove(const kiv::String& id);
  // Empties the category when it exists.
  void Clear(std::int32_t category);
  // Appends the messages of category 1, then those of category 2, each in stored order.
  void GetAll(std::vector<GameMessagePtr>& out) const;

  // Replaces the file with the store (when ready).
  void Save();
  // Reads the file and appends its messages to the categories (when ready); a file that cannot be
  // read or lacks the profile marker adds nothing.
  void Load();
  // One category into / out of a database (see the layout above).
  void SaveCategory(std::int32_t category, RecordDB& db) const;
  void LoadCategory(std::int32_t category, const RecordDB& db);

  // The messages of a category, or null when the category does not exist.
  const std::vector<GameMessagePtr>* Category(std::int32_t category) const;
  std::size_t CategoryCount() const { return categories_.size(); }

  // The folder of the file (the documents folder unless set) and the text the cipher key is made
  // from (the profile storage's device key text unless set; tests set both).
  void SetDirectory(const kiv::String& directory) { directory_ = directory; }
  void SetKeyText(const kiv::String& keyText) { keyText_ = keyText; }

 private:
  // A database with the file's storage settings.
  std::unique_ptr<RecordDB> MakeDatabase();

  std::map<std::int32_t, std::vector<GameMessagePtr>> categories_;
  bool ready_ = false;
  kiv::String directory_;
  kiv::String keyText_;
};
