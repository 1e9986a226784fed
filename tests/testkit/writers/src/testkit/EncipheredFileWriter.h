#pragma once
// The stored form of a file that the stream registry serves through an enciphered variant: the
// format word 1, then the content's length, its CRC-32 and the content, XTEA-enciphered with the
// key text (zero-padded to whole blocks).
//
//   std::string stored = testkit::EncipheredFile("<vexildb/>", key);  // written as "vexildb.xtea"
#include <string>

namespace testkit {

std::string EncipheredFile(const std::string& content, const std::string& key);

}  // namespace testkit
