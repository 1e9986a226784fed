// Streams and cursors: memory buffers, files through the engine's file system, and windows of
// other cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "PellTestFiles.h"
#include "pell_filesystem.h"
#include "pell_filesystem_posix.h"
#include "pell_stream_cfile.h"
#include "pell_stream_memorybuffer.h"
#include "pell_stream_native_segment.h"
#include "testkit/PellHooks.h"
#include "testkit/TempDir.h"

namespace {

using pell::NativeSegment;
using pell::PellUnique;
using pell::StreamCursorInterface;
using pell::StreamInterface;
using pell_test::Pattern;

// A stream and one cursor on it, destroyed in the right order.
struct Opened {
  // Set only for the two window kinds. For the plain memory and C-file kinds it stays null, which
  // is why the destructor tests it.
  PellUnique<StreamInterface> parentStream;
  StreamCursorInterface* parentCursor = nullptr;
  PellUnique<StreamInterface> stream;
  StreamCursorInterface* cursor = nullptr;
  // A cursor goes back to the stream that made it while that stream still exists. The window and
  // its cursor go first because the window was built on parentCursor; only then is the parent's
  // cursor destroyed, and parentStream itself follows as a member after this body.
  ~Opened() {
    if (stream) stream->DestroyCursor(cursor);
    stream.reset();
    if (parentStream) parentStream->DestroyCursor(parentCursor);
  }
};

class StreamTest : public testkit::TempDirTest {
 protected:
  testkit::FreshPellFileSystem fs_;
};

// The same 100 bytes are reached in four ways and put through one sequence of steps. The steps
// share one cursor, so each starts at the position the step before left: 100 after the reads, 0
// after the seek table, 16 after the single byte, 24 at the end.
TEST_F(StreamTest, EveryCursorKindSeeksReadsAndEndsAlike) {
  const std::string data = Pattern(100, 3);
  // 1150 bytes in which data lies at 1000 to 1099. The 50 bytes behind it matter: a window that
  // failed to stop at its own end would go on reading them instead of running into the parent's
  // end.
  const std::string framed = Pattern(1000, 9) + data + Pattern(50, 5);
  const std::string file = dir_.Write("sound.raw", data).string();
  const std::string framedFile = dir_.Write("framed.raw", framed).string();
  // Neither copied nor taken over, so the streams borrow these bytes. The strings must outlive
  // each Opened, which they do because each one ends with its loop turn.
  const pell::StreamMemoryBufferParams memory{data.data(), 100, false, false};
  const pell::StreamMemoryBufferParams framedMemory{framed.data(), static_cast<std::int32_t>(framed.size()), false,
                                                    false};

  struct Kind {
    const char* name;
    // What IsDirect must report, and whether ReadDirect moves the caller's pointer. A window is
    // expected not to be direct even when its parent is a memory cursor, which is.
    bool direct;
    std::function<void(Opened&)> open;
  };
  const Kind kinds[] = {
      {"memory", true, [&](Opened& o) { o.stream = pell::StreamMemoryBufferFactory(&memory); }},
      {"C file", false, [&](Opened& o) { o.stream = pell::StreamCFileFactory(file.c_str()); }},
      {"window of a memory cursor", false,
       [&](Opened& o) {
         o.parentStream = pell::StreamMemoryBufferFactory(&framedMemory);
         // The parent cursor has to exist before the window, because NativeSegment carries the
         // pointer to it along with the offset 1000 and the length 100.
         o.parentCursor = o.parentStream->CreateNewCursor();
         o.stream = pell::PellMakeUnique<pell::StreamNativeSegment>(PELL_SITE("test", "segment"),
                                                                    NativeSegment{o.parentCursor, 1000, 100});
       }},
      {"window of a C-file cursor", false,
       [&](Opened& o) {
         o.parentStream = pell::StreamCFileFactory(framedFile.c_str());
         o.parentCursor = o.parentStream->CreateNewCursor();
         o.stream = pell::PellMakeUnique<pell::StreamNativeSegment>(PELL_SITE("test", "segment"),
                                                                    NativeSegment{o.parentCursor, 1000, 100});
       }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // A new set for each kind; its destructor takes everything down before the next kind is
    // opened.
    Opened o;
    kind.open(o);
    ASSERT_TRUE(o.stream);
    o.cursor = o.stream->CreateNewCursor();
    ASSERT_NE(o.cursor, nullptr);
    StreamCursorInterface& c = *o.cursor;
    EXPECT_EQ(c.GetSize(), 100);
    EXPECT_TRUE(c.CanSeek());
    EXPECT_EQ(c.IsDirect(), kind.direct);

    // Reading 100 bytes in 64-byte requests: 64, 36, 0; the end at 100.
    char buffer[64];
    ASSERT_EQ(c.Read(buffer, 64), 64);
    EXPECT_EQ(std::string(buffer, 64), data.substr(0, 64));
    EXPECT_FALSE(c.IsEnd());
    ASSERT_EQ(c.Read(buffer, 64), 36);
    EXPECT_EQ(std::string(buffer, 36), data.substr(64));
    // The end is checked after the read that returns 0. Whether the short read of 36 has already
    // set it is left open here.
    EXPECT_EQ(c.Read(buffer, 64), 0);
    EXPECT_TRUE(c.IsEnd());
    EXPECT_EQ(c.Tell(), 100);

    // The rows are not independent: each seeks from the position the previous row left. {5, 1}
    // gives 15 only because the row before stopped at 10, and {-3, 1} gives 97 only because the
    // row before stopped at 100. Inserting or reordering rows changes the expected positions.
    struct SeekCase {
      // Origin 2 subtracts the offset from the size, so 4 gives 100 - 4 = 96, and -1 would give
      // 101, which is refused like any target outside 0 to 100. A refused seek returns -1, while
      // an unknown origin returns 0 and moves nothing.
      std::int32_t offset, origin, result, position;
    };
    const SeekCase seeks[] = {
        {10, 0, 0, 10},    // from the start
        {5, 1, 0, 15},     // from the position
        {4, 2, 0, 96},     // from the end, counted backwards
        {0, 2, 0, 100},    // at the end
        {-3, 1, 0, 97},    // backwards from the position
        {3, 7, 0, 97},     // another origin keeps the position
        {101, 0, -1, 97},  // beyond the size: refused, the position stays
        {-1, 0, -1, 97},  {-1, 2, -1, 97}, {0, 0, 0, 0},
    };
    for (const SeekCase& s : seeks) {
      EXPECT_EQ(c.Seek(s.offset, s.origin), s.result) << s.offset << " from " << s.origin;
      EXPECT_EQ(c.Tell(), s.position) << s.offset << " from " << s.origin;
    }
    // Seeking to the end and reading there reports the end; the seek back to 15 must then make the
    // cursor readable again, so the end is not a lasting state.
    ASSERT_EQ(c.Seek(0, 2), 0);
    EXPECT_EQ(c.Read(buffer, 8), 0);
    EXPECT_TRUE(c.IsEnd());
    ASSERT_EQ(c.Seek(15, 0), 0);
    ASSERT_EQ(c.Read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], data[15]);
    // Requests of zero or fewer bytes read nothing and leave the position at 16, just after the
    // byte read above.
    EXPECT_EQ(c.Read(buffer, 0), 0);
    EXPECT_EQ(c.Read(buffer, -5), 0);
    EXPECT_EQ(c.Tell(), 16);

    // A direct cursor points into the stream's bytes; the others fill the caller's buffer.
    char own[8];
    // An in-out pointer: a direct cursor replaces it, the others leave it alone and write the
    // bytes to own. The result is therefore compared through where, since own stays unfilled in
    // the direct case.
    void* where = own;
    ASSERT_EQ(c.ReadDirect(&where, 8), 8);
    EXPECT_EQ(std::string(static_cast<const char*>(where), 8), data.substr(16, 8));
    EXPECT_EQ(where == own, !kind.direct);
    EXPECT_EQ(c.Tell(), 24);
  }
}

// GetSize tells three states apart: -2 while no open has succeeded, 0 once the file was found
// empty, and the real size otherwise. The empty file is remembered as such, so the second attempt
// does not open it again.
TEST_F(StreamTest, AnEmptyFileGivesNoCursorAndIsNeverOpenedAgain) {
  testkit::CountingPellFiles files;
  const std::string empty = dir_.Write("empty.raw", "").string();
  auto stream = pell::StreamCFileFactory(empty.c_str());
  EXPECT_EQ(stream->GetSize(), -2);
  EXPECT_EQ(stream->CreateNewCursor(), nullptr);
  EXPECT_EQ(stream->GetSize(), 0);
  EXPECT_EQ(stream->CreateNewCursor(), nullptr);
  // Two attempts but one open, and no handle left over: the open that discovered the size 0 was
  // closed although no cursor came of it.
  EXPECT_EQ(files.Opens(empty), 1u);
  EXPECT_EQ(files.OpenHandles(), 0u);

  // A file that does not open gives no cursor either; each attempt tries again.
  const std::string missing = (dir_.Path() / "missing.raw").string();
  auto absent = pell::StreamCFileFactory(missing.c_str());
  EXPECT_EQ(absent->CreateNewCursor(), nullptr);
  EXPECT_EQ(absent->CreateNewCursor(), nullptr);
  EXPECT_EQ(files.Opens(missing), 2u);
  // Still -2 after two failed opens. A failure is not recorded as size 0, which would stop later
  // attempts the way it does for the empty file.
  EXPECT_EQ(absent->GetSize(), -2);
}

// Each cursor holds a file handle of its own, so there are two handles for two cursors. Finding
// the size costs no extra open, as the count of two closes at the end shows.
TEST_F(StreamTest, CFileCursorsShareTheProbedSizeAndCloseTheirFiles) {
  testkit::CountingPellFiles files;
  const std::string path = dir_.Write("a.raw", Pattern(300)).string();
  auto stream = pell::StreamCFileFactory(path.c_str());
  StreamCursorInterface* first = stream->CreateNewCursor();
  StreamCursorInterface* second = stream->CreateNewCursor();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(stream->GetSize(), 300);
  EXPECT_EQ(files.OpenHandles(), 2u);
  // Independent positions on one stream.
  ASSERT_EQ(first->Seek(200, 0), 0);
  char a = 0;
  char b = 0;
  // Had the cursors shared one file position, the seek of first to 200 would show in second, which
  // must still read byte 0.
  first->Read(&a, 1);
  second->Read(&b, 1);
  EXPECT_EQ(a, Pattern(300)[200]);
  EXPECT_EQ(b, Pattern(300)[0]);
  stream->DestroyCursor(first);
  stream->DestroyCursor(second);
  // The stream is still alive here, so it is DestroyCursor that closes the files, not the end of
  // the stream.
  EXPECT_EQ(files.OpenHandles(), 0u);
  EXPECT_EQ(files.Closes(), 2u);
}

// A global because the replacement read is a plain function pointer and cannot capture a counter.
// The test sets it back to 0 first, so that a repeated run counts afresh.
std::int32_t g_failing_reads = 0;
std::int32_t FailingRead(void*, std::int32_t, std::int32_t, void*) {
  ++g_failing_reads;
  return -1;
}

// The replaced read returns -1. Added to the position as if it were a byte count, that would give
// 19 after the first read and 18 after the second; instead the caller gets 0 and the position
// stays at 20.
TEST_F(StreamTest, AFailedFileReadNeverMovesTheCursorBack) {
  g_failing_reads = 0;
  const std::string path = dir_.Write("a.raw", Pattern(50)).string();
  auto stream = pell::StreamCFileFactory(path.c_str());
  StreamCursorInterface* cursor = stream->CreateNewCursor();
  ASSERT_NE(cursor, nullptr);
  ASSERT_EQ(cursor->Seek(20, 0), 0);
  // Kept for restoring later. The failing table is a copy with just the read replaced, so the
  // other file operations go on working.
  const pell::PellFileOps posix = pell::PellGetFileOps();
  pell::PellFileOps failing = posix;
  failing.PellFileRead = &FailingRead;
  // The table is shared by the whole process, so it must be put back before the last read and
  // before DestroyCursor. Between the two calls there are only EXPECT checks, since a failing
  // ASSERT would return from the test and leave the failing table in place.
  pell::PellSetFileOps(failing);
  char buffer[10];
  EXPECT_EQ(cursor->Read(buffer, 10), 0);
  EXPECT_EQ(cursor->Read(buffer, 10), 0);
  pell::PellSetFileOps(posix);
  // Both reads reached the file, so one failure does not turn into a permanent end. With the
  // working table back, the same cursor delivers bytes 20 to 29.
  EXPECT_EQ(g_failing_reads, 2);
  EXPECT_EQ(cursor->Tell(), 20);
  ASSERT_EQ(cursor->Read(buffer, 10), 10);
  EXPECT_EQ(std::string(buffer, 10), Pattern(50).substr(20, 10));
  stream->DestroyCursor(cursor);
}

TEST(StreamMemoryBuffer, OwnershipFreesTheCallersBufferOnce) {
  struct Case {
    const char* what;
    bool copy, take;
    // usesCallers means the stream reads from the very buffer it was given; freesCallers means it
    // also frees that buffer. When copy and take are both set, take wins and no copy is made.
    bool usesCallers, freesCallers;
  };
  const Case cases[] = {
      {"borrowed", false, false, true, false},
      {"copied", true, false, false, false},
      {"taken over", false, true, true, true},
      {"copy and take over both: the caller's buffer, taken over", true, true, true, true},
  };
  for (const Case& c : cases) {
    // Also when the stream object itself cannot be had: a buffer handed over is freed all the same.
    for (bool starved : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (starved ? ", no memory for the stream" : ""));
      testkit::CountingPellMemory memory;
      // Allocated after the counter is in place and from the engine's allocator, because in the
      // take cases the stream frees it, and otherwise the test does so with PellFree.
      auto* buffer = static_cast<char*>(pell::PellAlloc(40, 0, "test", "buffer", __LINE__));
      std::memcpy(buffer, Pattern(40).data(), 40);
      if (starved) memory.FailSite("pell_stream_memorybuffer", "StreamMemoryBufferFactory");
      {
        // The surrounding block ends the stream before the frees are counted below.
        const pell::StreamMemoryBufferParams params{buffer, 40, c.copy, c.take};
        auto stream = pell::StreamMemoryBufferFactory(&params);
        ASSERT_EQ(stream == nullptr, starved);
        if (stream) {
          auto* memoryStream = static_cast<pell::StreamMemoryBuffer*>(stream.get());
          EXPECT_EQ(memoryStream->Data() == reinterpret_cast<std::uint8_t*>(buffer), c.usesCallers);
          StreamCursorInterface* cursor = stream->CreateNewCursor();
          char bytes[40];
          ASSERT_EQ(cursor->Read(bytes, 40), 40);
          EXPECT_EQ(std::string(bytes, 40), Pattern(40));
          stream->DestroyCursor(cursor);
        }
      }
      // Counted before the test's own PellFree, which would otherwise look like a free by the
      // stream. A taken buffer shows one free even when the factory returned null, so the caller
      // must not free it after a failed call.
      EXPECT_EQ(memory.FreesOf(buffer), c.freesCallers ? 1u : 0u);
      EXPECT_EQ(memory.BadFrees(), 0u);
      if (!c.freesCallers) pell::PellFree(buffer);
      EXPECT_EQ(memory.LiveBlocks(), 0u) << memory.LiveSites();
    }
  }
}

// A size of 0 or below gives an empty stream without cursors, whatever holds the bytes; a buffer
// handed over is still freed once.
TEST(StreamMemoryBuffer, SizesOfZeroOrBelowGiveNoCursor) {
  struct Kind {
    const char* what;
    bool copy, take;
  };
  const Kind kinds[] = {{"borrowed", false, false}, {"owned", false, true}, {"copied", true, false}};
  for (const Kind& k : kinds) {
    for (std::int32_t size : {-5, 0, 5}) {
      SCOPED_TRACE(testing::Message() << k.what << ", size " << size);
      testkit::CountingPellMemory memory;
      auto* buffer = static_cast<char*>(pell::PellAlloc(8, 0, "test", "buffer", __LINE__));
      std::memcpy(buffer, Pattern(8).data(), 8);
      {
        const pell::StreamMemoryBufferParams params{buffer, size, k.copy, k.take};
        auto stream = pell::StreamMemoryBufferFactory(&params);
        ASSERT_NE(stream, nullptr);
        // Negative sizes are reported as 0: -5 gives 0, 5 gives 5. The buffer holds 8 bytes, so
        // the size 5 stays inside it.
        EXPECT_EQ(stream->GetSize(), std::max(size, 0));
        StreamCursorInterface* cursor = stream->CreateNewCursor();
        ASSERT_EQ(cursor != nullptr, size > 0);
        if (cursor) {
          char bytes[8];
          EXPECT_EQ(cursor->GetSize(), size);
          // 8 bytes are asked for and 5 come back; for a memory cursor this one short read already
          // reaches the end.
          EXPECT_EQ(cursor->Read(bytes, 8), size);
          EXPECT_TRUE(cursor->IsEnd());
          EXPECT_EQ(cursor->Seek(0, 0), 0);
          EXPECT_EQ(cursor->Seek(-1, 0), -1);
          stream->DestroyCursor(cursor);
        }
      }
      // Holds for the sizes -5 and 0 too: ownership passes with the take flag, not with the number
      // of bytes.
      EXPECT_EQ(memory.FreesOf(buffer), k.take ? 1u : 0u);
      if (!k.take) pell::PellFree(buffer);
      EXPECT_EQ(memory.BadFrees(), 0u);
      EXPECT_EQ(memory.LiveBlocks(), 0u) << memory.LiveSites();
    }
  }
}

TEST(StreamMemoryBuffer, EmptyOrUnallocatableStreamsGiveNoCursor) {
  testkit::CountingPellMemory memory;
  const std::string data = Pattern(10);
  {
    // Null parameters still give a stream object, just an empty one, so a caller may ask for its
    // size without testing the pointer.
    auto none = pell::StreamMemoryBufferFactory(nullptr);
    EXPECT_EQ(none->GetSize(), 0);
    EXPECT_EQ(none->CreateNewCursor(), nullptr);
  }
  {
    // A different site from the one in the ownership test: here the stream object is obtained but
    // the memory for its copy is not. The result is a non-null stream of size 0, not a null
    // stream.
    memory.FailSite("pell_stream_memorybuffer", "StreamMemoryBuffer");
    const pell::StreamMemoryBufferParams params{data.data(), 10, true, false};
    auto starved = pell::StreamMemoryBufferFactory(&params);
    EXPECT_EQ(starved->GetSize(), 0);
    EXPECT_EQ(starved->CreateNewCursor(), nullptr);
  }
  EXPECT_EQ(memory.LiveBlocks(), 0u);
}

TEST_F(StreamTest, CursorsDescribeThemselves) {
  const std::string data = Pattern(10);
  const pell::StreamMemoryBufferParams params{data.data(), 10, false, false};
  auto memory = pell::StreamMemoryBufferFactory(&params);
  // A file name with a backslash (legal on Linux) is written with '/'.
  const std::string path = dir_.Write("odd\\name.raw", Pattern(20)).string();
  auto file = pell::StreamCFileFactory(path.c_str());
  StreamCursorInterface* m = memory->CreateNewCursor();
  StreamCursorInterface* f = file->CreateNewCursor();
  ASSERT_NE(f, nullptr);
  m->Seek(3, 0);
  f->Seek(4, 0);
  struct Case {
    StreamCursorInterface* cursor;
    // The flags choose size and position. The type is written even for flags 0, and the file path
    // appears in both file rows although neither asks for it by a flag.
    std::uint64_t flags;
    std::string text;
  };
  // The expected text has '/' where the name on disk has a backslash. Only the description
  // changes: the file was opened under its real name.
  const std::string shown = (dir_.Path() / "odd/name.raw").string();
  const Case cases[] = {
      {m, 0, R"({"type":"Memory"})"},
      {m, pell::kDebugStreamSize | pell::kDebugStreamPosition, R"({"type":"Memory","size":10,"position":3})"},
      {f, pell::kDebugStreamPosition, R"({"type":"FileStream","position":4,"file_path":")" + shown + "\"}"},
      {f, pell::kDebugStreamSize, R"({"type":"FileStream","size":20,"file_path":")" + shown + "\"}"},
  };
  for (const Case& c : cases) {
    pell::JsonDebugWriter writer;
    EXPECT_EQ(c.cursor->WriteDebugInfo(&writer, c.flags), 0);
    EXPECT_EQ(std::string(writer.Text()), c.text);
  }
  memory->DestroyCursor(m);
  file->DestroyCursor(f);
}

TEST(StreamNativeSegment, StaysInsideItsWindow) {
  const std::string parentBytes = Pattern(2000, 1);
  const pell::StreamMemoryBufferParams params{parentBytes.data(), 2000, false, false};
  auto parent = pell::StreamMemoryBufferFactory(&params);
  StreamCursorInterface* parentCursor = parent->CreateNewCursor();
  pell::StreamNativeSegment window(NativeSegment{parentCursor, 1000, 200});
  StreamCursorInterface* c = window.CreateNewCursor();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(window.GetType(), -1);
  // Larger than the window, so a read that ignored the limit would return more than 200 instead of
  // overrunning the buffer.
  char buffer[300];
  EXPECT_EQ(c->Read(buffer, 300), 200);
  EXPECT_EQ(std::string(buffer, 200), parentBytes.substr(1000, 200));
  ASSERT_EQ(c->Seek(150, 0), 0);
  // From 150 a request for 100 would end at 250; the window ends at 200, so 50 bytes come back,
  // the parent's bytes 1150 to 1199.
  EXPECT_EQ(c->Read(buffer, 100), 50);
  EXPECT_EQ(std::string(buffer, 50), parentBytes.substr(1150, 50));
  EXPECT_TRUE(c->IsEnd());
  EXPECT_EQ(c->WriteDebugInfo(nullptr, 0), -1);
  window.DestroyCursor(c);

  // No window, no parent.
  pell::StreamNativeSegment empty(NativeSegment{parentCursor, 0, 0});
  // A window of length 0 gives no cursor, but one of length 10 without a parent does. That cursor
  // refuses seeks, reads nothing and tells -1, so a non-null cursor does not prove there is
  // anything to read.
  EXPECT_EQ(empty.CreateNewCursor(), nullptr);
  pell::StreamNativeSegment orphan(NativeSegment{nullptr, 0, 10});
  StreamCursorInterface* o = orphan.CreateNewCursor();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->Seek(0, 0), -1);
  EXPECT_EQ(o->Read(buffer, 4), 0);
  EXPECT_EQ(o->Tell(), -1);
  EXPECT_TRUE(o->IsEnd());
  orphan.DestroyCursor(o);
  parent->DestroyCursor(parentCursor);
}

}  // namespace

namespace {

// The hint before a whole write changes nothing a caller can see: the bytes stay, the block stays
// writable and is freed as before, whatever its size and place; null and empty blocks are ignored.
TEST(PellMemory, AdvisingABlockForAWholeWriteKeepsItsBytes) {
  for (const std::size_t size :
       {std::size_t{1}, std::size_t{4096}, std::size_t{(2u << 20) + 3}, std::size_t{9u << 20}}) {
    SCOPED_TRACE(size);
    // One byte more than size, so that the second round, which starts at offset 1, still fits.
    auto* block = static_cast<std::uint8_t*>(pell::PellAllocUncategorized(size + 1, "StreamTest", "Advise", __LINE__));
    ASSERT_NE(block, nullptr);
    for (std::size_t offset : {std::size_t{0}, std::size_t{1}}) {
      for (std::size_t i = 0; i < size; ++i) block[offset + i] = static_cast<std::uint8_t>(i * 7 + offset);
      pell::PellAdviseWholeWrite(block + offset, size);
      std::size_t wrong = 0;
      // Mismatches are summed and checked once, as a check per byte would mean over nine million
      // of them for the largest block.
      for (std::size_t i = 0; i < size; ++i) wrong += block[offset + i] != static_cast<std::uint8_t>(i * 7 + offset);
      EXPECT_EQ(wrong, 0u);
      std::memset(block + offset, 0x5A, size);
      EXPECT_EQ(block[offset + size - 1], 0x5A);
    }
    pell::PellFree(block);
  }
  pell::PellAdviseWholeWrite(nullptr, 9u << 20);
  std::uint8_t byte = 3;
  pell::PellAdviseWholeWrite(&byte, 0);
  pell::PellAdviseWholeWrite(&byte, SIZE_MAX);  // a size past the address space is not looked at
  EXPECT_EQ(byte, 3);
}

}  // namespace
