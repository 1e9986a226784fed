// Tracking stream files from arbitrary bytes: the reader ends on one of its codes within a bounded
// number of reads, holds at most the record buffer the file really backs, and hands back payloads
// within the cap; a writer opened on the same bytes keeps every record the reader could reach and
// its one append reads back after them. (A damaged size can claim bytes past the file's end that
// the append then fills; only a checksum that holds over the appended bytes makes those one record
// with what lay before. Damage on a disk cannot know the events written after it, but a fuzzer
// learns that checksum from the comparison in a step: such an input is left out of the last check.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "stream_fuzz_file.h"
#include "tracking/Stream.h"

namespace {

struct Content {
  std::vector<std::vector<std::uint8_t>> payloads;
  std::vector<int> skipped;
  int lastCode = 0;
  bool headerOk = false;
  // A record whose checksum held, other than the append, ended after appendFrom.
  bool spansTheAppend = false;
};

Content ReadAll(const std::string& path, std::size_t size, std::uint64_t appendFrom = UINT64_MAX,
                const std::vector<std::uint8_t>& appended = {}) {
  Content content;
  vtotv3::StreamReader reader(path);
  reader.Open();
  // Each read consumes at least a record header, so a file of size bytes ends within size / 8 reads.
  for (std::size_t reads = 0; reads <= size / 8 + 2; ++reads) {
    std::vector<std::uint8_t> bytes;
    const vtotv3::StreamStatus status = reader.Read(bytes);
    fuzz::Check(reader.FrameCapacity() <= size);
    fuzz::Check(reader.LastRecordEnd() <= size);
    const bool checked = status.code == vtotv3::kReaderOk || status.code == vtotv3::kReaderUnzipFailed ||
                         status.code == vtotv3::kReaderEmptyData;
    const bool theAppend = status.code == vtotv3::kReaderOk && bytes == appended;
    if (checked && !theAppend && reader.LastRecordEnd() > appendFrom) content.spansTheAppend = true;
    if (status.code == vtotv3::kReaderOk) {
      fuzz::Check(!bytes.empty() && bytes.size() <= vtotv3::kMaxPayloadBytes);
      content.payloads.push_back(bytes);
      content.headerOk = true;
      continue;
    }
    fuzz::Check(bytes.empty());
    fuzz::Check(!status.message.empty());
    if (status.code == vtotv3::kReaderChecksum || status.code == vtotv3::kReaderUnzipFailed ||
        status.code == vtotv3::kReaderEmptyData) {
      content.skipped.push_back(status.code);
      content.headerOk = true;
      continue;
    }
    fuzz::Check(status.code == vtotv3::kReaderNoData || status.code == vtotv3::kReaderSize ||
                status.code == vtotv3::kReaderMagicRead || status.code == vtotv3::kReaderMagicMismatch ||
                status.code == vtotv3::kReaderVersionRead || status.code == vtotv3::kReaderVersionMismatch);
    content.headerOk = content.headerOk || status.code == vtotv3::kReaderNoData || status.code == vtotv3::kReaderSize;
    content.lastCode = status.code;
    return content;
  }
  fuzz::Check(false);
  return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzFile file(data, size);
  const std::string path = file.Name().CStr();
  const Content before = ReadAll(path, size);

  vtotv3::StreamWriter writer(path);
  if (!writer.Open()) return 0;
  const auto cutTo = static_cast<std::uint64_t>(lseek(file.Descriptor(), 0, SEEK_END));
  if (before.headerOk) {
    // The writer's open cuts only what no reader reaches.
    fuzz::Check(ReadAll(path, size).payloads == before.payloads);
  }
  const std::vector<std::uint8_t> appended = {'a', 'p', 'p', 'e', 'n', 'd', 'e', 'd'};
  fuzz::Check(writer.Write(appended).code == vtotv3::kWriterOk);
  writer.Close();
  const Content after = ReadAll(path, size + 64, cutTo, appended);
  if (before.headerOk) {
    if (after.spansTheAppend) return 0;
    // Everything readable stays, the torn or hostile tail goes, and the append follows. (Which
    // damaged records the reader reports skipping can differ once the writer has cut the tail and
    // the reader resynchronises past damage: the records themselves are what must not change.)
    std::vector<std::vector<std::uint8_t>> expected = before.payloads;
    expected.push_back(appended);
    fuzz::Check(after.payloads == expected);
    fuzz::Check(after.lastCode == vtotv3::kReaderNoData);
  } else if (size < vtotv3::kStreamHeaderBytes) {
    // A header cut short is cut off: the file starts afresh.
    fuzz::Check(after.payloads.size() == 1 && after.payloads[0] == appended);
  }
  return 0;
}
