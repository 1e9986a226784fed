// The zip directory reader and entry opening on arbitrary archives: no crash, no read past the end,
// every stream it hands out stays inside its size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stream/MemoryStream.h"
#include "stream/ZipFileSystem.h"
#include "stream_fuzz_file.h"
#include "fuzz_check.h"

namespace {

void ReadEverything(kiv::IStream& s) {
  if (!s.Open()) return;
  const std::uint32_t size = s.GetSize();
  std::vector<std::uint8_t> buffer(size + 16);
  fuzz::Check(s.Read(buffer.data(), size + 16) <= size);
  if (size > 3) {
    s.Seek(size / 2);
    fuzz::Check(s.Read(buffer.data(), 3) <= 3);
    s.Seek(1);
    s.Map(size - 1);
    s.Unmap();
  }
  s.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The directory reader alone, over memory.
  {
    kiv::ZipFileSystem empty("");
    kiv::MemoryViewStream view(static_cast<const void*>(data), static_cast<std::uint32_t>(size));
    empty.Load(&view, [](const kiv::ZipCentralHeader&) { return true; });
    for (std::size_t i = 0; i < empty.EntryCount(); ++i) {
      const kiv::FileEntry& e = empty.GetEntry(static_cast<std::int32_t>(i));
      fuzz::Check(e.index == static_cast<std::int32_t>(i));
      fuzz::Check(e.parent < e.index);
      empty.GetPath(e.index);
    }
  }
  // The whole archive as a file: every entry opened, eagerly and on demand.
  FuzzFile file(data, size);
  for (bool onDemand : {false, true}) {
    kiv::ZipFileSystem zip(file.Name());
    zip.SetInflateOnDemand(onDemand);
    for (std::size_t i = 0; i < zip.EntryCount() && i < 64; ++i) {
      if (auto s = zip.OpenEntry(static_cast<std::int32_t>(i))) ReadEverything(*s);
    }
    zip.FindPath(0, "data/a.txt");
    zip.Find(0, "b.xml", true);
  }
  return 0;
}
