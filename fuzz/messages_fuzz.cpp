// The inbox's stored messages from outside bytes: the input is read both as the binary array of a
// "messages" category (counts and lengths checked against the bytes present) and as one stored
// JSON text. Every message read writes a text that reads back to itself; the same bytes are also
// read as the messaging service's records of both transports.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Inbox/GameMessage.h"
#include "Inbox/InboxMessages.h"
#include "Online/InboxServerMessages.h"
#include "fuzz_check.h"
#include "mirel/RecordDB.h"
#include "vtwebtools/Json.h"

namespace {
// Writing a read message and reading it back is a fixed point from the second text on.
void CheckRoundTrip(const GameMessage& message) {
  const kiv::String first = GameMessage::ToJson(message);
  fuzz::Check(!first.IsEmpty() && first.View().back() == '\n');
  const GameMessagePtr again = GameMessage::FromJson(first.View());
  fuzz::Check(again != nullptr);
  fuzz::Check(again->type == message.type);
  const kiv::String second = GameMessage::ToJson(*again);
  const GameMessagePtr third = GameMessage::FromJson(second.View());
  fuzz::Check(third != nullptr);
  fuzz::Check(GameMessage::ToJson(*third) == second);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  InboxMessages store;
  store.Init();
  RecordDB db;
  db.Set("MessagesArray1", RecordDB::Record::Binary(data, size));
  store.LoadCategory(InboxMessages::kNoticeCategory, db);
  std::vector<GameMessagePtr> loaded;
  store.GetAll(loaded);
  for (const GameMessagePtr& message : loaded) {
    fuzz::Check(message != nullptr);
    CheckRoundTrip(*message);
  }

  if (const GameMessagePtr message = GameMessage::FromJson(text)) CheckRoundTrip(*message);

  Json::Value record;
  if (vtwebtools::JsonReader::Parse(record, text) == 0) {
    for (const std::int32_t transport : {2, 3}) {
      if (const std::shared_ptr<MessageBase> server = ReadServerMessage(transport, record)) {
        fuzz::Check(server->transport == transport);
      }
    }
  }
  return 0;
}
