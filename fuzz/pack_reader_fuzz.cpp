// The pack file reader on arbitrary bytes: every record it keeps lies inside the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stream/MemoryStream.h"
#include "stream/PackFileStreamFactory.h"
#include "stream_fuzz_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const char* pattern : {"*", "xml"}) {
    // The pack takes ownership of the stream, so each pattern needs a new one over the same bytes.
    auto block = std::make_unique<kiv::MemoryStream>(data, static_cast<std::uint32_t>(size));
    kiv::PackFileStreamFactory pack("pack", std::move(block), pattern);
    for (const kiv::String& name : pack.List("*")) {
      auto s = pack.CreateStream(name);
      if (!s) continue;
      // Checked before the buffer is made, so a record's claimed size cannot ask for more memory
      // than the input's own length.
      fuzz::Check(s->GetSize() <= size);
      s->Open();
      std::vector<std::uint8_t> buffer(s->GetSize());
      fuzz::Check(s->Read(buffer.data(), s->GetSize()) == s->GetSize());
      s->Close();
    }
  }
  return 0;
}
