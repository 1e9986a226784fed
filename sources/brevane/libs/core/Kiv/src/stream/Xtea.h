#pragma once
// XTEA (the extended Tiny Encryption Algorithm, reference form) over 64-bit blocks in ECB mode,
// with a key of any length folded into 16 bytes. Used by enciphered stream variants and by the
// record databases. The key always comes from the caller.
#include <cstdint>
#include <vector>

#include "core/KivString.h"

namespace kiv {

// Enciphers / deciphers one block (two 32-bit words, first word first) in place.
void XteaEncipherBlock(std::uint32_t cycles, std::uint32_t block[2], const std::uint32_t key[4]);
void XteaDecipherBlock(std::uint32_t cycles, std::uint32_t block[2], const std::uint32_t key[4]);
// Folds a key into four little-endian words: byte i of the key is XORed into byte i mod 16.
void XteaFoldKey(const String& key, std::uint32_t words[4]);
// Copies the data zero-padded to floor(length / 8) * 8 + 8 bytes (always at least one padding byte)
// into output and enciphers every block with 32 cycles.
void XteaEncrypt(const void* data, std::uint32_t length, const String& key, std::vector<std::uint32_t>& output);
// Deciphers every whole block of the words in place with 32 cycles; a trailing half block stays.
void XteaDecrypt(std::uint32_t* words, std::uint32_t wordCount, const String& key);

}  // namespace kiv
