#include "tracking/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Crc32.h"
#include "sdkutils/Compression.h"
#include "tracking/FileIO.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"

namespace vtotv3 {
namespace {

const char* WriterText(int code) {
  switch (code) {
    case kWriterOk:
      return "Success!";
    case kWriterBadBit:
      return "[Writer]: (!) Caught badbit on I/O operation, due to underyling hardware!";
    case kWriterFailBit:
      return "[Writer]: (!) Caught I/O failure from underlying hardware!";
    case kWriterEmptyZip:
      return "[Writer]: (!) Zip operation returned empty buffer!";
    case kWriterZipFailed:
      return "[Writer]: (!) Failed through zipping operation on buffer!";
    case kWriterSizeWrite:
      return "[Writer]: (!) Failed halfway on a write!";
    case kWriterDataWrite:
      return "[Writer]: (!) Failed through the write! State of serialized event unknown!";
    case kWriterChecksumWrite:
      return "[Writer]: (!) Failed through checksum write!";
    case kWriterMagicWrite:
      return "[Writer]: (!) Failed on magic number. Stream didn't even start!";
    case kWriterVersionWrite:
      return "[Writer]: (!) Failed on writing of binary version number!";
    case kWriterOffset:
      return "[Writer]: (!) Failed on getting the stream offset position!";
    default:
      return "[Writer]: (!) Caught I/O failure from underlying hardware!";
  }
}

const char* ReaderText(int code) {
  switch (code) {
    case kReaderOk:
      return "Success!";
    case kReaderVersionRead:
      return "[Reader]: (!) Failed on reading of binary version number!";
    case kReaderVersionMismatch:
      return "[Reader]: (!) Failed on unmatched binary version!";
    case kReaderMagicMismatch:
      return "[Reader]: (!) Failed on unmatched magic number!";
    case kReaderMagicRead:
      return "[Reader]: (!) Failed on magic number. Stream didn't even start!";
    case kReaderOffset:
      return "[Reader]: (!) Failed on getting the stream offset position!";
    case kReaderEmptyData:
      return "[Reader]: (!) Failed on data vector, as it's empty!";
    case kReaderUnzipFailed:
      return "[Reader]: (!) Failed through unzipping operation on buffer!";
    case kReaderChecksum:
      return "[Reader]: (!) Failed to match checksums, data was mangled!";
    case kReaderDataRead:
      return "[Reader]: (!) Failed through data read and not at EOF!";
    case kReaderChecksumRead:
      return "[Reader]: (!) Failed to read checksum and not at EOF!";
    case kReaderSize:
      return "[Reader]: (!) Failed on size of data, and not at EOF!";
    case kReaderBadBit:
      return "[Reader]: (!) Caught badbit on I/O operation, due to underyling hardware!";
    case kReaderFailBit:
      return "[Reader]: (!) Caught I/O failure from underlying hardware!";
    case kReaderNoData:
      return "[Reader]: (!) No data found!";
    default:
      return "[Reader]: (!) Caught I/O failure from underlying hardware!";
  }
}

void PutLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t GetLe(const std::uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return value;
}

// Reads up to size bytes at offset; answers how many arrived (fewer only at the end of the file),
// or -1 on an error.
ssize_t ReadAt(int fd, void* data, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n =
        ::pread(fd, static_cast<std::uint8_t*>(data) + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

bool FileSize(int fd, std::uint64_t& size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0) return false;
  size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

// Whether a whole record stands at a record boundary as the reader takes it (a size within the cap
// and the file, the checksum over its bytes); its size. No zlib header is asked for here: the reader
// steps over a record that checks but does not inflate as one record, so the records its bytes
// happen to hold are never read, and a walk that looked inside it would keep what the reader skips.
bool RecordChecksAt(int fd, std::uint64_t at, std::uint64_t fileSize, std::uint64_t maxRecord, std::uint64_t& size,
                    std::vector<std::uint8_t>& data) {
  std::uint8_t head[kRecordHeaderBytes];
  if (at + sizeof head > fileSize || ReadAt(fd, head, sizeof head, at) != static_cast<ssize_t>(sizeof head)) {
    return false;
  }
  size = GetLe(head, 4);
  if (size == 0 || size > maxRecord || size > fileSize - at - kRecordHeaderBytes) return false;
  data.resize(size);
  if (ReadAt(fd, data.data(), size, at + kRecordHeaderBytes) != static_cast<ssize_t>(size)) return false;
  return kiv::Crc32(data.data(), size) == static_cast<std::uint32_t>(GetLe(head + 4, 4));
}

// The first offset at or after from where a whole record checks: a plausible size, the zlib header
// every record starts with, and the checksum over its bytes. Damage inside a file costs only the
// bytes up to there. False when no such record follows.
bool FindRecordAfter(int fd, std::uint64_t from, std::uint64_t fileSize, std::uint64_t maxRecord,
                     std::uint64_t& found) {
  constexpr std::size_t kWindow = 64 * 1024;
  std::vector<std::uint8_t> window(kWindow + kRecordHeaderBytes + 2);
  std::vector<std::uint8_t> data;
  for (std::uint64_t base = from; base + kRecordHeaderBytes + 2 <= fileSize; base += kWindow) {
    const ssize_t got = ReadAt(fd, window.data(), window.size(), base);
    if (got < static_cast<ssize_t>(kRecordHeaderBytes + 2)) return false;
    const std::size_t last = static_cast<std::size_t>(got) - kRecordHeaderBytes - 2;
    for (std::size_t i = 0; i <= last && i < kWindow; ++i) {
      const std::uint8_t cmf = window[i + kRecordHeaderBytes];
      const std::uint8_t flg = window[i + kRecordHeaderBytes + 1];
      if (cmf != 0x78 || ((cmf << 8) | flg) % 31 != 0) continue;
      const std::uint64_t at = base + i;
      const std::uint64_t size = GetLe(&window[i], 4);
      if (size < 2 || size > maxRecord || size > fileSize - at - kRecordHeaderBytes) continue;
      data.resize(size);
      if (ReadAt(fd, data.data(), size, at + kRecordHeaderBytes) != static_cast<ssize_t>(size)) continue;
      if (kiv::Crc32(data.data(), size) != static_cast<std::uint32_t>(GetLe(&window[i + 4], 4))) continue;
      found = at;
      return true;
    }
  }
  return false;
}

}  // namespace

// An earlier kept file is never replaced.
std::string AsideNameFor(const std::string& path) {
  std::string name = path + ".damaged";
  struct stat st {};
  for (int n = 1; ::stat(name.c_str(), &st) == 0; ++n) name = path + ".damaged." + std::to_string(n);
  return name;
}

StreamStatus WriterStatus(int code) { return StreamStatus{code, WriterText(code)}; }

StreamStatus ReaderStatus(int code) { return StreamStatus{code, ReaderText(code)}; }

void AppendStreamHeader(std::vector<std::uint8_t>& out, std::uint64_t magic, std::uint64_t version) {
  PutLe(out, magic, 8);
  PutLe(out, version, 8);
}

StreamStatus AppendRecord(std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out) {
  if (payload.size() > kMaxPayloadBytes) {
    VTOTv3::Log("[Writer]: (!) Payload too large for one record: " + std::to_string(payload.size()), 2);
    return WriterStatus(kWriterZipFailed);
  }
  const std::size_t start = out.size();
  PutLe(out, 0, 8);
  const int rc = sdkutils::Deflate(payload, out, 9);
  const std::uint64_t packed = out.size() - start - kRecordHeaderBytes;
  if (rc != sdkutils::kZlibDone || packed > kMaxRecordBytes) {
    out.resize(start);
    return WriterStatus(kWriterZipFailed);
  }
  if (packed == 0) {
    out.resize(start);
    return WriterStatus(kWriterEmptyZip);
  }
  const std::uint32_t crc = kiv::Crc32(out.data() + start + kRecordHeaderBytes, packed);
  for (int i = 0; i < 4; ++i) {
    out[start + i] = static_cast<std::uint8_t>(packed >> (8 * i));
    out[start + 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  }
  return WriterStatus(kWriterOk);
}

// ---- StreamWriter ----

StreamWriter::StreamWriter(std::string path, std::uint64_t magic, std::uint64_t version)
    : magic_(magic), version_(version), path_(std::move(path)) {
  frame_.reserve(512);
  io_.write = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); };
  io_.truncate = [](int fd, off_t length) { return ::ftruncate(fd, length); };
}

StreamWriter::~StreamWriter() {
  std::lock_guard<std::mutex> hold(lock_);
  CloseLocked();
}

void StreamWriter::SetSyncEachWrite(bool on) {
  std::lock_guard<std::mutex> hold(lock_);
  syncEachWrite_ = on;
}

void StreamWriter::SetIo(Io io) {
  std::lock_guard<std::mutex> hold(lock_);
  io_ = std::move(io);
}

bool StreamWriter::Open() {
  std::lock_guard<std::mutex> hold(lock_);
  return OpenLocked();
}

bool StreamWriter::OpenLocked() {
  CloseLocked();
  failed_ = false;
  bad_ = false;
  do {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    failed_ = true;
    return false;
  }
  CutTornTail();
  return CheckStateLocked().Ok();
}

void StreamWriter::CutTornTail() {
  std::uint64_t size = 0;
  if (!FileSize(fd_, size) || size == 0) return;
  // The writer's descriptor is write-only; the walk reads through a second one.
  const int in = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  std::uint64_t good = 0;
  std::uint8_t header[kStreamHeaderBytes];
  if (size >= kStreamHeaderBytes) {
    if (ReadAt(in, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) || GetLe(header, 8) != magic_ ||
        GetLe(header + 8, 8) != version_) {
      // Records appended behind a damaged header could never be read back: the file goes aside
      // whole (its records can still be salvaged from there) and appends start a fresh file.
      ::close(in);
      MoveAsideLocked();
      return;
    }
    good = kStreamHeaderBytes;
    while (size - good >= kRecordHeaderBytes) {
      std::uint8_t record[kRecordHeaderBytes];
      if (ReadAt(in, record, sizeof record, good) != static_cast<ssize_t>(sizeof record)) break;
      const std::uint64_t length = GetLe(record, 4);
      if (length == 0 || length > kMaxRecordBytes || length > size - good - kRecordHeaderBytes) break;
      good += kRecordHeaderBytes + length;
    }
    if (good < size) {
      // The sizes do not walk to the end: damage somewhere, or a record a kill left short. Only
      // what follows the last record that checks is cut; damage in the middle stays (the reader
      // steps over it) with the good records after it.
      std::uint64_t at = kStreamHeaderBytes;
      good = kStreamHeaderBytes;
      std::uint64_t next = 0;
      std::uint64_t length = 0;
      std::vector<std::uint8_t> data;
      while (at < size) {
        if (!RecordChecksAt(in, at, size, kMaxRecordBytes, length, data)) {
          if (!FindRecordAfter(in, at + 1, size, kMaxRecordBytes, next)) break;
          VTOTv3::Log("[Writer]: (!) Damaged bytes kept in " + path_ + " from offset " + std::to_string(at), 2);
          at = next;
          continue;
        }
        at += kRecordHeaderBytes + length;
        good = at;
      }
    }
  }
  ::close(in);
  if (good < size) {
    if (io_.truncate(fd_, static_cast<off_t>(good)) != 0) {
      failed_ = true;
      return;
    }
    VTOTv3::Log("[Writer]: Cut a torn record off the end of " + path_ + " at offset " + std::to_string(good), 1);
  }
}

void StreamWriter::MoveAsideLocked() {
  CloseLocked();
  {
    std::lock_guard<std::mutex> files(FileSystemLock());
    const std::string aside = AsideNameFor(path_);
    if (std::rename(path_.c_str(), aside.c_str()) != 0) {
      VTOTv3::Log(msg::kFsFileFailedToRename, 1);
      failed_ = true;
      return;
    }
    VTOTv3::Log("[Writer]: (!) A file with a damaged header was kept aside as " + aside, 2);
  }
  do {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) failed_ = true;
}

bool StreamWriter::MoveTo(const std::string& target, int attempts) {
  std::lock_guard<std::mutex> hold(lock_);
  CloseLocked();
  bool moved = false;
  {
    std::lock_guard<std::mutex> files(FileSystemLock());
    for (int attempt = 0; attempt < attempts && !moved; ++attempt) {
      moved = std::rename(path_.c_str(), target.c_str()) == 0;
      if (!moved) VTOTv3::Log(msg::kFsFileFailedToRename, 1);
    }
  }
  OpenLocked();
  return moved;
}

void StreamWriter::Close() {
  std::lock_guard<std::mutex> hold(lock_);
  CloseLocked();
}

void StreamWriter::CloseLocked() {
  if (fd_ < 0) return;
  if (::close(fd_) != 0) failed_ = true;
  fd_ = -1;
}

StreamStatus StreamWriter::CheckState() const {
  std::lock_guard<std::mutex> hold(lock_);
  return CheckStateLocked();
}

StreamStatus StreamWriter::CheckStateLocked() const {
  if (bad_) return WriterStatus(kWriterBadBit);
  if (failed_ || fd_ < 0) return WriterStatus(kWriterFailBit);
  return WriterStatus(kWriterOk);
}

StreamStatus StreamWriter::Fail(int code) {
  failed_ = true;
  return WriterStatus(code);
}

StreamStatus StreamWriter::Write(std::span<const std::uint8_t> payload) {
  std::lock_guard<std::mutex> hold(lock_);
  StreamStatus state = CheckStateLocked();
  if (!state.Ok()) return state;
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0) return Fail(kWriterOffset);
  recordStart_ = static_cast<std::uint64_t>(end);
  frame_.clear();
  const std::size_t headerBytes = end == 0 ? kStreamHeaderBytes : 0;
  if (headerBytes != 0) AppendStreamHeader(frame_, magic_, version_);
  StreamStatus packed = AppendRecord(payload, frame_);
  if (!packed.Ok()) return packed;
  // One write per record: a kill leaves at most one record short at the end, which the next Open
  // cuts off.
  std::size_t done = 0;
  while (done < frame_.size()) {
    const ssize_t n = io_.write(fd_, frame_.data() + done, frame_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done < frame_.size()) {
    if (done < 8 && headerBytes != 0) return Fail(kWriterMagicWrite);
    if (done < headerBytes) return Fail(kWriterVersionWrite);
    const std::size_t inRecord = done - headerBytes;
    if (inRecord < 4) return Fail(kWriterSizeWrite);
    if (inRecord < 8) return Fail(kWriterChecksumWrite);
    return Fail(kWriterDataWrite);
  }
  if (syncEachWrite_ && ::fdatasync(fd_) != 0) return Fail(kWriterDataWrite);
  return WriterStatus(kWriterOk);
}

bool StreamWriter::RollBack() {
  std::lock_guard<std::mutex> hold(lock_);
  bool cut = true;
  if (fd_ >= 0) {
    std::uint64_t size = 0;
    if (FileSize(fd_, size) && size > recordStart_) cut = io_.truncate(fd_, static_cast<off_t>(recordStart_)) == 0;
  }
  const bool open = OpenLocked();
  return cut && open;
}

// ---- StreamReader ----

StreamReader::StreamReader(std::string path, std::uint64_t magic, std::uint64_t version)
    : magic_(magic), version_(version), path_(std::move(path)) {}

StreamReader::~StreamReader() { Close(); }

void StreamReader::Open() {
  Close();
  failed_ = false;
  bad_ = false;
  for (int attempt = 0; attempt < 2 && fd_ < 0; ++attempt) {
    do {
      fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
  }
  if (fd_ < 0) failed_ = true;
  position_ = 0;
  lastRecordEnd_ = 0;
  exhausted_ = false;
  skippedBytes_ = 0;
}

void StreamReader::Close() {
  if (fd_ >= 0 && ::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  std::vector<std::uint8_t>().swap(frame_);
}

StreamStatus StreamReader::CheckState() const {
  if (bad_) return ReaderStatus(kReaderBadBit);
  if (failed_ || fd_ < 0) return ReaderStatus(kReaderFailBit);
  return ReaderStatus(kReaderOk);
}

StreamStatus StreamReader::ReadNextWhole(std::vector<std::uint8_t>& bytes, bool logDamaged) {
  for (;;) {
    bytes.clear();
    StreamStatus status = Read(bytes);
    if (!CostsOneRecord(status.code)) return status;
    if (logDamaged) VTOTv3::Log(status.message + " " + path_, 2);
  }
}

bool CostsOneRecord(int code) {
  return code == kReaderChecksum || code == kReaderUnzipFailed || code == kReaderEmptyData;
}

StreamStatus StreamReader::Fail(int code) {
  failed_ = true;
  return ReaderStatus(code);
}

StreamStatus StreamReader::Read(std::vector<std::uint8_t>& bytes) {
  StreamStatus state = CheckState();
  if (!state.Ok()) return state;
  std::uint64_t fileSize = 0;
  if (position_ == 0) {
    std::uint8_t word[8];
    int headerCode = kReaderOk;
    if (ReadAt(fd_, word, 8, 0) != 8) {
      headerCode = kReaderMagicRead;
    } else if (GetLe(word, 8) != magic_) {
      headerCode = kReaderMagicMismatch;
    } else if (ReadAt(fd_, word, 8, 8) != 8) {
      headerCode = kReaderVersionRead;
    } else if (GetLe(word, 8) != version_) {
      headerCode = kReaderVersionMismatch;
    }
    if (headerCode != kReaderOk) {
      // A salvage looks past a damaged header for the first record that checks.
      std::uint64_t first = 0;
      if (!salvage_ || !FileSize(fd_, fileSize) || !FindRecordAfter(fd_, 0, fileSize, limits_.maxRecordBytes, first)) {
        if (salvage_) exhausted_ = true;
        return Fail(headerCode);
      }
      VTOTv3::Log("[Reader]: (!) Salvaging past a damaged header from offset " + std::to_string(first) + " in " + path_,
                  2);
      skippedBytes_ += first;
      position_ = first;
    } else {
      position_ = kStreamHeaderBytes;
    }
  }
  std::uint8_t record[kRecordHeaderBytes];
  const ssize_t got = ReadAt(fd_, record, sizeof record, position_);
  if (got < 0) {
    bad_ = true;
    return ReaderStatus(kReaderSize);
  }
  if (got < 4) {
    exhausted_ = true;
    return Fail(kReaderNoData);
  }
  // The size is checked against what the open file really holds before anything is allocated.
  if (!FileSize(fd_, fileSize) || fileSize < position_) return Fail(kReaderOffset);
  const std::uint64_t size = GetLe(record, 4);
  const std::uint64_t left = fileSize - position_ - 4;
  if (size > limits_.maxRecordBytes && left >= 4 && size <= left - 4) {
    VTOTv3::Log("[Reader]: (!) A record of " + std::to_string(size) + " bytes passes the cap in " + path_, 2);
  }
  // A record over the cap that the file really holds is refused as it stands (the file is kept).
  if (size > limits_.maxRecordBytes && left >= 4 && size <= left - 4) return Fail(kReaderSize);
  if (size == 0 || size > limits_.maxRecordBytes || left < 4 || size > left - 4) {
    // A size that cannot be right: when a whole record follows somewhere, the damage costs only
    // the bytes up to it; otherwise this is the torn end of the file.
    std::uint64_t next = 0;
    if (FindRecordAfter(fd_, position_ + 1, fileSize, limits_.maxRecordBytes, next)) {
      VTOTv3::Log("[Reader]: (!) Skipped " + std::to_string(next - position_) + " damaged bytes in " + path_, 2);
      skippedBytes_ += next - position_;
      position_ = next;
      return Read(bytes);
    }
    exhausted_ = true;
    if (size == 0 && got >= 4 && left < 4) return Fail(kReaderNoData);
    return Fail(kReaderSize);
  }
  if (got < 8) return Fail(kReaderChecksumRead);
  const auto checksum = static_cast<std::uint32_t>(GetLe(record + 4, 4));
  // Grown to the record's size exactly: growth by doubling would hold more than the file backs.
  frame_.reserve(size);
  frame_.resize(size);
  const ssize_t data = ReadAt(fd_, frame_.data(), size, position_ + kRecordHeaderBytes);
  if (data < 0) {
    bad_ = true;
    return ReaderStatus(kReaderDataRead);
  }
  if (static_cast<std::uint64_t>(data) < size) {
    exhausted_ = true;
    return Fail(kReaderNoData);
  }
  const std::uint64_t start = position_;
  position_ += kRecordHeaderBytes + size;
  lastRecordEnd_ = position_;
  if (kiv::Crc32(frame_.data(), size) != checksum) {
    // The size itself may be what was damaged: the next record is looked for right after this
    // record's start, not behind the size it claims.
    std::uint64_t next = 0;
    position_ = FindRecordAfter(fd_, start + 1, fileSize, limits_.maxRecordBytes, next) ? next : fileSize;
    if (position_ > lastRecordEnd_) skippedBytes_ += position_ - lastRecordEnd_;
    return ReaderStatus(kReaderChecksum);
  }
  const std::size_t begin = bytes.size();
  bytes.reserve(begin + std::min<std::uint64_t>(size * 5, limits_.maxPayloadBytes));
  const int rc = sdkutils::Inflate(frame_, bytes, limits_.maxPayloadBytes);
  if (rc != sdkutils::kZlibDone) {
    bytes.resize(begin);
    if (rc == sdkutils::kZlibOutputTooLarge) {
      VTOTv3::Log(
          "[Reader]: (!) A record inflates past " + std::to_string(limits_.maxPayloadBytes) + " bytes in " + path_, 2);
    }
    return ReaderStatus(kReaderUnzipFailed);
  }
  if (bytes.size() == begin) return ReaderStatus(kReaderEmptyData);
  return ReaderStatus(kReaderOk);
}

}  // namespace vtotv3
