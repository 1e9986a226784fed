#pragma once
// Builds the JSON text of the engine's debug dumps and of the streams' and decoders' descriptions.
// A writer only. Every operation returns 0, or -1 when it needs an open container and there is
// none or when memory ran out; after a failed operation nothing more is written.
#include <cstdint>
#include <initializer_list>

#include "pell_memory.h"

namespace pell {

class JsonDebugWriter {
 public:
  int BeginObject();
  int BeginArray();
  int EndObject();
  int EndArray();
  // "name": ; an object or array follows.
  int Key(const char* name);
  int KeyValue(const char* name, std::uint32_t value);
  int KeyValue(const char* name, std::int32_t value);
  int KeyValue(const char* name, float value);
  int KeyValue(const char* name, bool value);
  // The text between double quotes, as it stands (no escaping).
  int KeyValue(const char* name, const char* text);
  // The value text written as it stands (a number or a nested document made elsewhere).
  int KeyRaw(const char* name, const char* raw);

  // The text written so far.
  const char* Text() const { return text_.Size() ? text_.Data() : ""; }
  bool Failed() const { return failed_; }

 private:
  // -1 without an open container; else 0 with the comma the next item needs ("" for the first).
  int Separator(const char** comma);
  int Open(bool isArray, const char* bracket);
  int Close(const char* bracket);
  // "name": then open, value and close, as one write.
  int Field(const char* name, const char* open, const char* value, const char* close);
  // Appends the pieces whole, or nothing.
  bool Write(std::initializer_list<const char*> pieces);
  int Fail();

  PellArray<char> text_;  // NUL-terminated once anything is written
  PellArray<std::uint8_t> firstMember_;
  PellArray<std::uint8_t> isArray_;
  bool failed_ = false;
};

}  // namespace pell
