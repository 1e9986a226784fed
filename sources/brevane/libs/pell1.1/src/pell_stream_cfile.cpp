/*
 * Reads a file through the engine's file system: the cursor holds the open file, the stream only
 * the path and size. Making a cursor opens the file at once; the first one to open it also
 * measures it and stores the size in the stream, where later cursors find it. Each cursor caches
 * its place in position_, and -1 there means that the file itself must be asked.
 */
#include "pell_stream_cfile.h"

namespace pell {

StreamCFile::StreamCFile(const char* path) {
  size_ = -2;
  hasPath_ = path && path_.Assign(path);
}

StreamCursorInterface* StreamCFile::CreateNewCursor() {
  // A size of -2 is let through because only opening a cursor can measure the file.
  if (size_ != -2 && size_ <= 0) return nullptr;
  auto* cursor = PellNew<StreamCFileCursor>(PELL_SITE("pell_stream_cfile", "CreateNewCursor"), this);
  if (cursor && !cursor->IsValid()) {
    PellDelete(cursor);
    return nullptr;
  }
  return cursor;
}

StreamCFileCursor::StreamCFileCursor(StreamCFile* stream) : StreamCursorInterface(stream) { Open(); }

StreamCFileCursor::~StreamCFileCursor() { Close(); }

void StreamCFileCursor::Open() {
  auto* stream = static_cast<StreamCFile*>(stream_);
  if (!stream || file_ || !stream->HasPath()) return;
  fileSystem_ = GetFileSystem();
  if (!fileSystem_) return;
  file_ = fileSystem_->OpenFile(stream->Path(), kPellOpenRead);
  if (!file_) return;
  if (stream->GetSize() == -2) {
    // The file hook adds the offset to the size for origin 2, so 0 lands on the end and Tell then
    // gives the size.
    file_->Seek(0, 2);
    const std::int32_t size = file_->Tell();
    stream->SetProbedSize(size);
    if (size < 1) {
      fileSystem_->CloseFile(file_);
      file_ = nullptr;
      return;
    }
    // Measuring left the file at its end, where the first Read would get nothing.
    file_->Seek(0, 0);
  }
  valid_ = true;
}

void StreamCFileCursor::Close() {
  if (!file_) return;
  fileSystem_->CloseFile(file_);
  file_ = nullptr;
}

std::int32_t StreamCFileCursor::Position() {
  if (position_ == -1 && file_) position_ = file_->Tell();
  return position_;
}

std::int32_t StreamCFileCursor::Seek(std::int32_t offset, std::int32_t origin) {
  if (!file_) return -1;
  // With size 100 and position 40, an offset of 10 gives 10, 50 or 90 for origins 0, 1 and 2. The
  // file is then always moved from its start, so its other way of counting origin 2 plays no part.
  const std::int64_t target =
      StreamSeekTarget(origin == 0 || origin == 2 ? position_ : Position(), GetSize(), offset, origin);
  if (target < 0 || target > GetSize()) {
    // The file has not moved, so the next Position() can recover the place from it.
    position_ = -1;
    return -1;
  }
  const std::int32_t result = file_->Seek(static_cast<std::int32_t>(target), 0);
  // A failed seek forgets the position until the next successful one.
  position_ = result == 0 ? static_cast<std::int32_t>(target) : -1;
  return result;
}

std::int32_t StreamCFileCursor::Tell() { return file_ ? Position() : -1; }

std::int32_t StreamCFileCursor::Read(void* destination, std::int32_t length) {
  if (!file_ || length < 1) return 0;
  // Replaces an unset -1 by the file's own place, so that the addition below starts from there.
  Position();
  const std::int32_t n = file_->Read(destination, 1, length);
  // A failed read (0 or less) leaves the position where it was.
  if (n <= 0) return 0;
  position_ += n;
  return n;
}

bool StreamCFileCursor::IsEnd() { return !file_ || Position() >= GetSize(); }

std::int32_t StreamCFileCursor::WriteDebugInfo(JsonDebugWriter* writer, std::uint64_t flags) {
  if (!writer) return -1;
  writer->BeginObject();
  writer->KeyValue("type", "FileStream");
  if (flags & kDebugStreamSize) writer->KeyValue("size", GetSize());
  if (flags & kDebugStreamPosition) writer->KeyValue("position", Tell());
  if (file_) {
    const char* name = file_->GetName();
    PellText path;
    if (name && *name && path.Assign(name)) {
      for (char* c = path.MutableData(); *c; ++c) {
        if (*c == '\\') *c = '/';
      }
      writer->KeyValue("file_path", path.CStr());
    } else {
      writer->KeyValue("file_path", "Unknown");
    }
  }
  writer->EndObject();
  return 0;
}

PellUnique<StreamInterface> StreamCFileFactory(const void* parameters) {
  return PellMakeUnique<StreamCFile>(PELL_SITE("pell_stream_cfile", "StreamCFileFactory"),
                                     static_cast<const char*>(parameters));
}

}  // namespace pell
