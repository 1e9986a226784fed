#pragma once
// The tracking SDK's stream files: every file it keeps on disk (the six event queues and the small
// state records) is a 16-byte header followed by compressed, checksummed records.
//
//   offset 0   u64 magic 0x210688      offset 8  u64 version 1      (little-endian)
//   each record: u32 size of the data (never 0), u32 CRC-32 of the data, then the data: the
//   caller's payload as one zlib stream at level 9.
//
// StreamWriter appends one record per Write, writing the header first into an empty file;
// StreamReader hands back one payload per Read, checking the header on the first. Both answer a
// StreamStatus: a code (0 for success) and its fixed text, which callers log and turn into error
// events.
//
// What a damaged or hostile file can do is bounded: a record's size is checked against the bytes
// really left in the open file and against kMaxRecordBytes before anything is allocated, and a
// payload never inflates past kMaxPayloadBytes. Damage costs only the damaged bytes: after a
// checksum that fails or a size that cannot be right, the reader looks for the next whole record
// (a plausible size, a zlib header, a checksum that holds) and goes on from there. A writer that
// opens a non-empty file walks its records and cuts off a record or header that a kill left short
// at the very end, so its first append follows good data; a file whose header is damaged is kept
// aside (AsideNameFor) and a fresh one started, since nothing appended behind such a header could
// be read back. A failed append can be rolled back to where the record started.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace vtotv3 {

inline constexpr std::uint64_t kStreamMagic = 0x210688;
inline constexpr std::uint64_t kStreamVersion = 1;
inline constexpr std::uint64_t kStreamHeaderBytes = 16;
inline constexpr std::uint64_t kRecordHeaderBytes = 8;
// The most compressed bytes one record may hold, and the most bytes its payload may inflate to.
inline constexpr std::uint64_t kMaxRecordBytes = 16u << 20;
inline constexpr std::uint64_t kMaxPayloadBytes = 64u << 20;

// The caps a reader applies; the defaults suit every file of the SDK.
struct StreamLimits {
  std::uint64_t maxRecordBytes = kMaxRecordBytes;
  std::uint64_t maxPayloadBytes = kMaxPayloadBytes;
};

struct StreamStatus {
  int code = 0;
  std::string message;
  bool Ok() const { return code == 0; }
};

// Writer codes.
enum StreamWriterCode : int {
  kWriterOk = 0,
  kWriterBadBit = 3,
  kWriterFailBit = 4,
  kWriterEmptyZip = 6,
  kWriterZipFailed = 7,
  kWriterSizeWrite = 8,
  kWriterDataWrite = 9,
  kWriterChecksumWrite = 10,
  kWriterMagicWrite = 11,
  kWriterVersionWrite = 12,
  kWriterOffset = 13,
};

// Reader codes; kReaderNoData is the ordinary end of the records.
enum StreamReaderCode : int {
  kReaderOk = 0,
  kReaderVersionRead = 2,
  kReaderVersionMismatch = 3,
  kReaderMagicMismatch = 4,
  kReaderMagicRead = 5,
  kReaderOffset = 6,
  kReaderEmptyData = 7,
  kReaderUnzipFailed = 8,
  kReaderChecksum = 9,
  kReaderDataRead = 10,
  kReaderChecksumRead = 11,
  kReaderSize = 12,
  kReaderBadBit = 14,
  kReaderFailBit = 15,
  kReaderNoData = 17,
};

StreamStatus WriterStatus(int code);
StreamStatus ReaderStatus(int code);
// Whether a reader's code cost only its own record (a checksum that fails, data that does not
// inflate or inflates to nothing): the reader stands after that record and the next Read goes on.
bool CostsOneRecord(int code);

// Compresses a payload into one record (size, checksum, data) appended to out. Codes of the writer:
// 7 when the compressor fails or the payload or its compressed form passes the caps, 6 when the
// compressor gives nothing.
StreamStatus AppendRecord(std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out);
// The first free name to keep a file aside under: "<path>.damaged", then "<path>.damaged.1" and on.
std::string AsideNameFor(const std::string& path);

// The 16-byte header appended to out.
void AppendStreamHeader(std::vector<std::uint8_t>& out, std::uint64_t magic = kStreamMagic,
                        std::uint64_t version = kStreamVersion);

class StreamWriter {
 public:
  // The system calls a writer makes on its file; tests put failing ones in.
  struct Io {
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
    std::function<int(int fd, off_t length)> truncate;
  };

  explicit StreamWriter(std::string path, std::uint64_t magic = kStreamMagic, std::uint64_t version = kStreamVersion);
  // Closes the file under the writer's lock.
  ~StreamWriter();
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;

  // Opens the file for appending, creating it (0600) when missing, and cuts off a torn tail. True
  // when the writer is ready.
  bool Open();
  // Appends one record holding the payload.
  StreamStatus Write(std::span<const std::uint8_t> payload);
  StreamStatus CheckState() const;
  void Close();
  // After a failed Write: cuts the file back to where the failed record began and opens it again.
  // False when the cut or the reopening failed (the file may then hold a partial record).
  bool RollBack();

  // Moves the file to the target under the writer's lock and opens a new, empty file under the
  // writer's name, so no write falls between the close and the reopening. The rename (under
  // FileSystemLock) is tried up to attempts times, each failure logged. True when it moved; the
  // writer is reopened either way (on the old file when the move failed).
  bool MoveTo(const std::string& target, int attempts);

  const std::string& Path() const { return path_; }
  // Whether each record is forced to disk (fdatasync) before Write answers. Off: a killed process
  // still loses nothing that Write reported written; only a power cut can.
  void SetSyncEachWrite(bool on);
  void SetIo(Io io);

 private:
  bool OpenLocked();
  void CloseLocked();
  void CutTornTail();
  // Moves the open file aside under its first free aside name and opens a fresh, empty one.
  void MoveAsideLocked();
  StreamStatus CheckStateLocked() const;
  StreamStatus Fail(int code);

  const std::uint64_t magic_;
  const std::uint64_t version_;
  mutable std::mutex lock_;
  int fd_ = -1;
  bool failed_ = false;
  bool bad_ = false;
  bool syncEachWrite_ = false;
  // Where the last written (or failed) record began.
  std::uint64_t recordStart_ = 0;
  std::vector<std::uint8_t> frame_;
  Io io_;
  const std::string path_;
};

class StreamReader {
 public:
  explicit StreamReader(std::string path, std::uint64_t magic = kStreamMagic, std::uint64_t version = kStreamVersion);
  ~StreamReader();
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

  void Open();
  // Reads the next record and appends its payload to bytes (callers pass an empty buffer).
  StreamStatus Read(std::vector<std::uint8_t>& bytes);
  // Reads the next whole record into bytes (cleared first), stepping over the records that cost
  // only themselves, each logged with the file's path when logDamaged is set.
  StreamStatus ReadNextWhole(std::vector<std::uint8_t>& bytes, bool logDamaged = true);
  StreamStatus CheckState() const;
  void Close();

  void SetLimits(const StreamLimits& limits) { limits_ = limits; }
  // A salvaging reader looks past a damaged header for the first record that checks (files kept
  // aside are read so); an ordinary one refuses such a file.
  void SetSalvage(bool on) { salvage_ = on; }

  // Whether the reading came to the end of what the file holds: the ordinary end, or a torn end
  // with no whole record after it. A reading that stopped anywhere else (a damaged header, an I/O
  // failure) leaves records unread.
  bool Exhausted() const { return exhausted_; }
  // How many damaged bytes the reading stepped over.
  std::uint64_t SkippedBytes() const { return skippedBytes_; }

  // The offset after the last record whose bytes were read.
  std::uint64_t LastRecordEnd() const { return lastRecordEnd_; }
  // The capacity of the buffer that holds a record's compressed bytes (grown only for a record
  // whose size the file really holds).
  std::size_t FrameCapacity() const { return frame_.capacity(); }

 private:
  StreamStatus Fail(int code);

  int fd_ = -1;
  bool failed_ = false;
  bool bad_ = false;
  bool salvage_ = false;
  bool exhausted_ = false;
  std::uint64_t skippedBytes_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t lastRecordEnd_ = 0;
  const std::uint64_t magic_;
  const std::uint64_t version_;
  StreamLimits limits_;
  std::vector<std::uint8_t> frame_;
  const std::string path_;
};

}  // namespace vtotv3
