// The audio engine's archive readers on arbitrary files: the indexed ("Pelarch1") and zip-style
// ("ZET_" end index, local-header walk) readers, through the file system and directly. No crash,
// no read outside the file, and every window an archive answers lies inside it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "pell_archive.h"
#include "pell_filesystem.h"
#include "fuzz_check.h"

namespace {

const char* const kNames[] = {"a.wav", "b.wav", "sounds/a.wav", "inner.pab", "small.bin", "x", "", "/a.wav"};

// Every name opened and read whole; a window never gives more than its size.
void ReadNames(pell::FileSystemInterface* fs, std::int64_t limit) {
  for (const char* name : kNames) {
    pell::FileInterface* file = fs->OpenFile(name, pell::kPellOpenRead);
    if (!file) continue;
    char buffer[512];
    std::int64_t total = 0;
    for (std::int32_t n; (n = file->Read(buffer, 1, sizeof(buffer))) > 0;) total += n;
    fuzz::Check(total <= limit);
    if (file->Seek(0, 2) == 0) fuzz::Check(file->Tell() >= 0 && file->Tell() <= limit);
    fs->CloseFile(file);
  }
}

// The windows an archive answers lie inside [start, start + size).
void CheckWindows(pell::ArchiveInterface& archive, std::int64_t start, std::int64_t size) {
  for (const char* name : kNames) {
    std::int32_t offset = -1;
    std::int32_t length = -1;
    if (!archive.GetFileSegment(name, &offset, &length)) continue;
    fuzz::Check(offset >= start && length >= 0 && offset + static_cast<std::int64_t>(length) <= start + size);
  }
  pell::ArchiveInfo info;
  if (archive.GetInfo(&info)) fuzz::Check(std::strlen(info.text) <= static_cast<std::size_t>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("pell-archive", 0);
  if (fd < 0) __builtin_trap();
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) __builtin_trap();
    done += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const auto length = static_cast<std::int64_t>(size);

  pell::FileSystemInterface* fs = pell::GetFileSystem();
  // Whole file, by file names and by full paths.
  for (bool strip : {true, false}) {
    if (fs->AddArchive(path.c_str(), true, strip, true) == 0) ReadNames(fs, length);
    fs->RemoveArchive(path.c_str());
  }
  // The same bytes as an archive inside a container, at a window the input chooses.
  if (size >= 4) {
    const std::int32_t start = data[0] % 64;
    const std::int32_t window = static_cast<std::int32_t>(size) - start - data[1] % 16;
    if (fs->AddArchiveSegment(path.c_str(), start, window, true, true, true, "window") == 0) ReadNames(fs, window);
    fs->RemoveArchive("window");
  }
  // Each reader directly, whatever the magic says.
  if (pell::FileInterface* file = fs->OpenFile(path.c_str(), pell::kPellOpenRead)) {
    {
      pell::IndexedArchive indexed(file, pell::FileSegment{}, false, "indexed");
      CheckWindows(indexed, 0, length);
    }
    file->Seek(0, 0);
    {
      pell::ZipArchive zip(file, pell::FileSegment{}, true, true, "zip");
      CheckWindows(zip, 0, length);
    }
    file->Seek(0, 0);
    {
      pell::ZipArchive zip(file, pell::FileSegment{}, false, false, "zip");
      CheckWindows(zip, 0, length);
    }
    fs->CloseFile(file);
  }
  close(fd);
  return 0;
}
