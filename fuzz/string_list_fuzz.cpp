// The string list reader over arbitrary file contents: whatever the count says, the list never holds
// more names than the file's bytes after the count can carry (two length bytes each), every name is
// at most as long as the bytes left, and a second read of the same file gives the same list.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "stream/StreamManager.h"
#include "utils/StringListFile.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path made =
        std::filesystem::temp_directory_path() / ("string_list_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    // The folder goes with the process.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(
          std::filesystem::temp_directory_path() / ("string_list_fuzz_" + std::to_string(::getpid())), ec);
    });
    // The mount knows the names present when it is made.
    std::ofstream(made / "list.fl", std::ios::binary).flush();
    kiv::StreamManager::Instance().Mount(kiv::String(made.string().c_str()), kiv::String("*"));
    return made;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(Folder() / "list.fl", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::vector<kiv::String> list = {kiv::String("kept")};
  ReadStringListFile(list, kiv::String("list.fl"));
  if (size < 4) {
    // No whole count: no names.
    fuzz::Check(list.empty() || (list.size() == 1 && list[0] == kiv::String("kept")));
    return 0;
  }
  const std::size_t left = size - 4;
  fuzz::Check(list.size() <= left / 2);
  std::size_t bytes = 0;
  for (const kiv::String& name : list) bytes += 2 + name.Length();
  fuzz::Check(bytes <= left);
  std::vector<kiv::String> again;
  ReadStringListFile(again, kiv::String("list.fl"));
  fuzz::Check(again == list);
  return 0;
}
