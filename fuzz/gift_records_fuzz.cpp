// Gift records from outside: a customer-care gift body (CCGift::ParseBody through
// CreateFromCustomerCare) and, when the bytes are JSON, a CRM gift action (CCGift::CreateFromCrm).
// Every gift built must keep its kinds in the table's range, survive its stored form unchanged and
// answer its queries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Inbox/GameMessage.h"
#include "Inbox/Gifts/CCGift.h"
#include "fuzz_check.h"
#include "vtwebtools/Json.h"

namespace {

// Whether the bytes are well-formed UTF-8 (texts that are not cannot pass through JSON unchanged).
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t extra = c < 0x80             ? 0
                              : (c & 0xE0) == 0xC0 ? 1
                              : (c & 0xF0) == 0xE0 ? 2
                              : (c & 0xF8) == 0xF0 ? 3
                                                   : 4;
    if (extra == 4 || text.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

void CheckGift(const CCGift& gift) {
  for (const GiftEntry& entry : gift.entries) fuzz::Check(entry.kind >= 0 && entry.kind <= CCGift::kProfileReset);
  fuzz::Check(gift.HasOnlyResets() == (!gift.ContainsKind(0) && !gift.ContainsKind(1) && !gift.ContainsKind(2) &&
                                       !gift.ContainsKind(3) && !gift.ContainsKind(4)));
  if (gift.entries.size() > static_cast<std::size_t>(CCGift::kMaxStoredEntries)) return;
  const kiv::String text = GameMessage::ToJson(gift);
  Json::Value stored;
  fuzz::Check(vtwebtools::JsonReader::Parse(stored, text.View()) == 0);
  const std::shared_ptr<CCGift> back = CCGift::ReadJson(stored);
  fuzz::Check(back->id == gift.id && back->source == gift.source);
  fuzz::Check(back->message == gift.message || !IsUtf8(gift.message.View()));
  fuzz::Check(back->entries.size() == gift.entries.size());
  for (std::size_t i = 0; i < gift.entries.size(); ++i) {
    fuzz::Check(back->entries[i].kind == gift.entries[i].kind);
    fuzz::Check(back->entries[i].quantity == gift.entries[i].quantity);
    fuzz::Check(back->entries[i].name == gift.entries[i].name || !IsUtf8(gift.entries[i].name.View()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::shared_ptr<CCGift> cc = CCGift::CreateFromCustomerCare(kiv::String("cc"), 1, CCGift::kCustomerCare, body);
  fuzz::Check(cc->type == GameMessage::kCCGift && cc->source == CCGift::kCustomerCare);
  CheckGift(*cc);

  Json::Value action;
  if (vtwebtools::JsonReader::Parse(action, body) != 0) return 0;
  const std::shared_ptr<CCGift> crm = CCGift::CreateFromCrm(action);
  fuzz::Check(crm->source == CCGift::kCrm && crm->entries.size() == 1);
  CheckGift(*crm);
  return 0;
}
