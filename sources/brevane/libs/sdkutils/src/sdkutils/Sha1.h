#pragma once
// SHA-1 (FIPS 180-4) with its digest as 40 lower-case hexadecimal digits.
//
// Besides the usual Update/Final, the block steps are public: a caller that fills its own 64-byte
// blocks loads one with LoadBlock and compresses it with Transform.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace sdkutils {

class Sha1 {
 public:
  Sha1() { Reset(); }

  void Update(const void* bytes, std::size_t length);
  void Update(std::string_view text) { Update(text.data(), text.size()); }
  // Hashes everything the stream still holds (until end of file or a read error).
  void UpdateFromStream(std::istream& in);
  // Finishes the digest and resets the object to its initial state for reuse.
  std::string Final();

  // Reads 64 bytes as sixteen big-endian words into the block words.
  void LoadBlock(const std::uint8_t* block);
  // Compresses the loaded block words into the state and counts one block.
  void Transform();

  std::uint64_t BlockCount() const { return blockCount_; }

  // The compression runs on the processor's SHA extensions where it has them; tests turn that off
  // to check the portable rounds too. Process-wide.
  static void AllowHardware(bool allowed);
  static bool UsesHardware();
  std::size_t PendingCount() const { return pendingCount_; }

 private:
  void Reset();

  std::uint32_t state_[5];
  std::uint32_t words_[16];
  std::uint8_t pending_[64];
  std::size_t pendingCount_ = 0;
  std::uint64_t blockCount_ = 0;
};

// SHA-1 of the text's bytes as 40 lower-case hexadecimal digits.
std::string Sha1Hex(std::string_view text);

}  // namespace sdkutils
