// The inflate-on-demand stream over arbitrary deflate data: reads, backward and forward seeks and
// maps end, stay inside the declared size, and agree with one another.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "stream/ZipStream.h"
#include "stream_fuzz_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t declared;
  std::memcpy(&declared, data, 4);
  declared %= 1u << 18;
  FuzzFile file(data, size);
  kiv::ZipStream s(file.Name(), 4, static_cast<std::uint32_t>(size - 4), declared);
  if (!s.Open()) return 0;
  std::vector<std::uint8_t> whole(declared + 8);
  const std::uint32_t got = s.Read(whole.data(), declared + 8);
  fuzz::Check(got <= declared);
  // A second pass in pieces, starting over from the beginning, must give the same bytes.
  if (got == declared && declared > 0) {
    std::vector<std::uint8_t> piece(700);
    for (std::uint32_t at = declared; at > 0;) {
      const std::uint32_t want = at < 700 ? at : 700;
      at -= want;
      s.Seek(at);
      fuzz::Check(s.Read(piece.data(), want) == want);
      fuzz::Check(std::memcmp(piece.data(), whole.data() + at, want) == 0);
    }
    s.Seek(declared / 3);
    const std::uint8_t* mapped = s.Map(declared - declared / 3);
    fuzz::Check(mapped && std::memcmp(mapped, whole.data() + declared / 3, declared - declared / 3) == 0);
    fuzz::Check(s.Tell() == declared / 3);
    s.Unmap();
  }
  s.Seek(declared + 100);
  fuzz::Check(s.Read(whole.data(), 4) == 0);
  s.Skip(-1000000);
  fuzz::Check(s.Tell() == 0);
  s.Close();
  return 0;
}
