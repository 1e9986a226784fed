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

// Whether the bytes are well-formed UTF-8 (texts that are not cannot pass through JSON unchanged):
// no stray continuation byte, no overlong form (C0, C1, E0 80-9F, F0 80-8F), no surrogate (ED A0-BF)
// and nothing above U+10FFFF (F4 90-BF, F5-FF).
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the lead
    if (c < 0x80) {
      extra = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (k == 1 ? (next < low || next > high) : (next & 0xC0) != 0x80) return false;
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
