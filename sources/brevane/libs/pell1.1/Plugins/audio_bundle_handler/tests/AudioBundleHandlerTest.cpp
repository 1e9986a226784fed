// The bundle handler: indexes read with their checks, images rebuilt from copied and decoded
// (oggenc- and mpcenc-made) components against the tools' decodes, failures that free the image
// once, and rebuilt sounds loaded as native music.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio_bundle_handler/AudioBundleHandler.h"
#include "pell_descriptions.h"
#include "testkit/NativeContainerWriter.h"
#include "testkit/PellArchiveWriters.h"
#include "testkit/PellEngine.h"
#include "testkit/PellHooks.h"
#include "testkit/TempDir.h"
#include "testkit/ToolFiles.h"

namespace {

using pell::AudioBundleHandler;

std::string ReadTool(const std::string& name) {
  FILE* f = std::fopen((testkit::ToolSound(name)).c_str(), "rb");
  std::string bytes;
  if (!f) return bytes;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

std::vector<std::int16_t> Samples(const void* bytes, std::size_t size) {
  std::vector<std::int16_t> out(size / 2);
  std::memcpy(out.data(), bytes, out.size() * 2);
  return out;
}

int MaxDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
  if (a.size() != b.size()) return 1 << 20;
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// Rebuilt images still allocated (the file system's archives live on, registered).
std::size_t LiveImages(testkit::CountingPellMemory& memory) {
  const std::string sites = memory.LiveSites();
  std::size_t count = 0;
  for (std::size_t at = sites.find("AudioBundleHandler/RestoreSound"); at != std::string::npos;
       at = sites.find("AudioBundleHandler/RestoreSound", at + 1)) {
    ++count;
  }
  return count;
}

std::string Component(const std::string& name, const std::string& operation, std::int64_t offset, std::int64_t size,
                      const std::string& codec = "") {
  return "{\"name\":\"" + name + "\",\"operation\":\"" + operation + "\"," +
         (codec.empty() ? "" : "\"codec\":" + codec + ",") + "\"offset\":" + std::to_string(offset) +
         ",\"size\":" + std::to_string(size) + "}";
}

std::string Entry(const std::string& sound, std::int64_t fileSize, const std::vector<std::string>& components) {
  std::string text = "\"" + sound + "\":{\"filesize\":" + std::to_string(fileSize);
  if (!components.empty()) {
    text += ",\"components\":[";
    for (std::size_t i = 0; i < components.size(); ++i) text += (i ? "," : "") + components[i];
    text += "]";
  }
  return text + "}";
}

class AudioBundleHandlerTest : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    oggPcm_ = ReadTool("tone_stereo.ogg.s16");
    mpcPcm_ = ReadTool("tone_stereo.mpc.s16");
    ASSERT_FALSE(oggPcm_.empty());
    ASSERT_FALSE(mpcPcm_.empty());
    // A native container whose one segment is the Vorbis sound's samples: its head is copied,
    // its samples decoded.
    testkit::NativeContainerWriter writer;
    const int frames = static_cast<int>(oggPcm_.size() / 4);
    writer.AddSegment(oggPcm_, frames);
    writer.AddSequenceState("main", {0});
    container_ = writer.Bytes();
    ASSERT_EQ(container_.substr(container_.size() - oggPcm_.size()), oggPcm_);
    head_ = container_.substr(0, container_.size() - oggPcm_.size());
    const std::int64_t h = static_cast<std::int64_t>(head_.size());
    const std::int64_t p = static_cast<std::int64_t>(oggPcm_.size());

    testkit::ZetArchiveWriter archive;
    archive.File("head.bin", head_)
        .File("tone.ogg", ReadTool("tone_stereo.ogg"))
        .File("tone.mpc", ReadTool("tone_stereo.mpc"));
    bundle_ = dir_.Write("bundle/sounds.pab", archive.BuildEndIndex()).string();
    const std::vector<std::string> entries = {
        Entry("music.pln", h + p, {Component("head.bin", "copy", 0, h), Component("tone.ogg", "decode", h, p, "2049")}),
        Entry("mpc.pln", static_cast<std::int64_t>(mpcPcm_.size()),
              {Component("tone.mpc", "decode", 0, static_cast<std::int64_t>(mpcPcm_.size()), "2048")}),
        // The same pieces named with folders and capitals, and decoded at odd offsets.
        Entry("named.pln", h + p,
              {Component("parts/Head.BIN", "copy", 0, h), Component("Sounds/TONE.OGG", "decode", h, p, "2049")}),
        Entry("odd.pln", 1 + static_cast<std::int64_t>(mpcPcm_.size()) + 1 + p,
              {Component("tone.mpc", "decode", 1, static_cast<std::int64_t>(mpcPcm_.size()), "2048"),
               Component("tone.ogg", "decode", 2 + static_cast<std::int64_t>(mpcPcm_.size()), p, "2049")}),
        Entry("quiet.pln", 64, {}),
        Entry("quiet.pln", 32, {}),
        Entry("capital.pln", 16, {Component("head.bin", "Decode", 0, 16, "2049")}),
        // Each of these fails when rebuilt.
        Entry("short.pln", h + p + 4, {Component("tone.ogg", "decode", h, p + 4, "2049")}),
        Entry("codec.pln", 64, {Component("tone.ogg", "decode", 0, 64, "7")}),
        Entry("absent.pln", 64, {Component("nothere.bin", "copy", 0, 8)}),
        Entry("longer.pln", h + 8, {Component("head.bin", "copy", 0, h + 8)}),
        Entry("plain.pln", 4096, {Component("head.bin", "decode", 0, 4096, "2049")}),
        // Each of these is skipped when the index is read.
        Entry("outside.pln", 64, {Component("head.bin", "copy", 60, 8)}),
        Entry("negative.pln", 64, {Component("head.bin", "copy", -4, 8)}),
        Entry("wrap.pln", 64, {Component("head.bin", "copy", 2147483647, 2147483647)}),
        Entry("escape.pln", 64, {Component("../secret.bin", "copy", 0, 8)}),
        Entry("absolute.pln", 64, {Component("/etc/hostname", "copy", 0, 8)}),
        "\"nosize.pln\":{\"filesize\":64,\"components\":[{\"name\":\"head.bin\",\"operation\":\"copy\",\"offset\":0}]}",
        "\"nocodec.pln\":{\"filesize\":64,\"components\":[{\"name\":\"tone.ogg\",\"operation\":\"decode\",\"offset\":0,"
        "\"size\":8}]}",
        "\"nofilesize.pln\":{\"components\":[]}",
        Entry("zero.pln", 0, {}),
        "\"notarray.pln\":{\"filesize\":64,\"components\":{}}",
    };
    std::string index = "{";
    for (std::size_t i = 0; i < entries.size(); ++i) index += (i ? "," : "") + entries[i];
    dir_.Write("bundle/sounds.json", index + "}");
  }

  std::string oggPcm_;
  std::string mpcPcm_;
  std::string container_;
  std::string head_;
  std::string bundle_;
};

TEST_F(AudioBundleHandlerTest, OnlyTheExactExtensionIsABundle) {
  testkit::FreshPellFileSystem fs;
  AudioBundleHandler handler;
  dir_.Write("upper/sounds.PAB", "x");
  for (const std::string& path :
       {dir_.Str() + "/upper/sounds.PAB", dir_.Str() + "/bundle/sounds.pa", dir_.Str() + "/bundle/sounds"}) {
    EXPECT_FALSE(handler.EnsureArchive(path.c_str())) << path;
  }
  EXPECT_FALSE(handler.EnsureArchive(nullptr));
  EXPECT_FALSE(handler.EnsureArchive((dir_.Str() + "/none/missing.pab").c_str()));
  EXPECT_TRUE(handler.EnsureArchive(bundle_.c_str()));
  const AudioBundleHandler::SoundTable* table = handler.FindBundle(bundle_);
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(handler.EnsureArchive(bundle_.c_str()));
  EXPECT_EQ(handler.FindBundle(bundle_), table);
}

TEST_F(AudioBundleHandlerTest, TheIndexKeepsCheckedEntriesAndTheFirstOfEachName) {
  testkit::FreshPellFileSystem fs;
  AudioBundleHandler handler;
  ASSERT_TRUE(handler.LoadArchive(bundle_.c_str()));
  const AudioBundleHandler::SoundTable* table = handler.FindBundle(bundle_);
  ASSERT_NE(table, nullptr);
  std::vector<std::string> names;
  for (const auto& [name, entry] : *table) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"absent.pln", "capital.pln", "codec.pln", "longer.pln", "mpc.pln", "music.pln",
                                      "named.pln", "odd.pln", "plain.pln", "quiet.pln", "short.pln"}));
  EXPECT_EQ(table->at("quiet.pln").fileSize, 64);
  EXPECT_FALSE(table->at("capital.pln").components[0].decode);
  EXPECT_EQ(table->at("music.pln").components[1].codec, AudioBundleHandler::kCodecVorbis);

  // A second load of the registered path keeps the first table, whatever the index says now.
  dir_.Write("bundle/sounds.json", "{" + Entry("other.pln", 8, {}) + "}");
  EXPECT_TRUE(handler.LoadArchive(bundle_.c_str()));
  EXPECT_EQ(handler.FindBundle(bundle_)->count("music.pln"), 1u);
  EXPECT_EQ(handler.FindBundle(bundle_)->count("other.pln"), 0u);

  // An index that does not parse registers an empty table; one that is missing fails the load.
  const std::string broken =
      dir_.Write("broken/b.pab", testkit::ZetArchiveWriter().File("a", "b").BuildEndIndex()).string();
  dir_.Write("broken/b.json", "{\"a.pln\": {\"filesize\": 12a}}");
  EXPECT_TRUE(handler.LoadArchive(broken.c_str()));
  ASSERT_NE(handler.FindBundle(broken), nullptr);
  EXPECT_TRUE(handler.FindBundle(broken)->empty());
  const std::string lonely =
      dir_.Write("lonely/c.pab", testkit::ZetArchiveWriter().File("a", "b").BuildEndIndex()).string();
  EXPECT_FALSE(handler.LoadArchive(lonely.c_str()));
  EXPECT_EQ(handler.FindBundle(lonely), nullptr);
}

TEST_F(AudioBundleHandlerTest, ImagesAreRebuiltAsTheToolsPredict) {
  testkit::CountingPellMemory memory;
  testkit::FreshPellFileSystem fs;
  AudioBundleHandler handler;
  ASSERT_TRUE(handler.EnsureArchive(bundle_.c_str()));
  void* image = nullptr;
  std::int32_t size = 0;

  ASSERT_TRUE(handler.RestoreSound(bundle_.c_str(), "music.pln", &image, &size));
  ASSERT_EQ(size, static_cast<std::int32_t>(container_.size()));
  const auto* bytes = static_cast<const char*>(image);
  EXPECT_EQ(std::string(bytes, head_.size()), head_);
  EXPECT_EQ(MaxDifference(Samples(bytes + head_.size(), oggPcm_.size()), Samples(oggPcm_.data(), oggPcm_.size())), 0);
  const std::string music(bytes, static_cast<std::size_t>(size));
  pell::PellFree(image);

  ASSERT_TRUE(handler.RestoreSound(bundle_.c_str(), "mpc.pln", &image, &size));
  EXPECT_LE(MaxDifference(Samples(image, static_cast<std::size_t>(size)), Samples(mpcPcm_.data(), mpcPcm_.size())), 1);
  const std::string mpc(static_cast<const char*>(image), static_cast<std::size_t>(size));
  pell::PellFree(image);

  // Components are found by file name in any letter case, whatever folder the index names.
  ASSERT_TRUE(handler.RestoreSound(bundle_.c_str(), "named.pln", &image, &size));
  EXPECT_TRUE(std::string(static_cast<const char*>(image), static_cast<std::size_t>(size)) == music);
  pell::PellFree(image);

  // Decoded at odd offsets of the image, the samples are the same bytes.
  ASSERT_TRUE(handler.RestoreSound(bundle_.c_str(), "odd.pln", &image, &size));
  const std::string odd(static_cast<const char*>(image), static_cast<std::size_t>(size));
  pell::PellFree(image);
  EXPECT_TRUE(odd.substr(1, mpc.size()) == mpc);
  EXPECT_TRUE(odd.substr(2 + mpc.size()) == oggPcm_);

  // Without components: an image of the size, nothing written. "Decode" is not "decode": copied.
  ASSERT_TRUE(handler.RestoreSound(bundle_.c_str(), "quiet.pln", &image, &size));
  EXPECT_EQ(size, 64);
  pell::PellFree(image);
  ASSERT_TRUE(handler.RestoreSound(bundle_.c_str(), "capital.pln", &image, &size));
  EXPECT_EQ(std::string(static_cast<const char*>(image), 16), head_.substr(0, 16));
  pell::PellFree(image);
  EXPECT_EQ(LiveImages(memory), 0u) << memory.LiveSites();
  EXPECT_EQ(memory.BadFrees(), 0u);
}

TEST_F(AudioBundleHandlerTest, AFailingSoundGivesNoImageAndFreesItsOwnOnce) {
  testkit::CountingPellMemory memory;
  testkit::FreshPellFileSystem fs;
  AudioBundleHandler handler;
  ASSERT_TRUE(handler.EnsureArchive(bundle_.c_str()));
  const std::string other = dir_.Str() + "/bundle/other.pab";
  for (const auto& [bundle, sound] : std::vector<std::pair<std::string, std::string>>{
           {bundle_, "short.pln"},   // the Vorbis component decodes to fewer bytes than its size
           {bundle_, "codec.pln"},   // an unknown codec
           {bundle_, "absent.pln"},  // a component that does not open
           {bundle_, "longer.pln"},  // a copy longer than its file
           {bundle_, "plain.pln"},   // bytes that are not Vorbis
           {bundle_, "escape.pln"},  // skipped entries and unknown names
           {bundle_, "wrap.pln"},
           {bundle_, "unknown.pln"},
           {other, "music.pln"}}) {
    SCOPED_TRACE(sound);
    void* image = reinterpret_cast<void*>(1);
    std::int32_t size = 7;
    EXPECT_FALSE(handler.RestoreSound(bundle.c_str(), sound.c_str(), &image, &size));
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(size, 0);
  }
  EXPECT_EQ(LiveImages(memory), 0u) << memory.LiveSites();
  EXPECT_EQ(memory.BadFrees(), 0u);

  // An image that cannot be had fails the sound too.
  memory.FailSite("AudioBundleHandler", "RestoreSound");
  void* image = nullptr;
  std::int32_t size = 0;
  EXPECT_FALSE(handler.RestoreSound(bundle_.c_str(), "quiet.pln", &image, &size));
  EXPECT_EQ(image, nullptr);
}

TEST_F(AudioBundleHandlerTest, RebuiltSoundsLoadAsNativeMusicAndFailedOnesFreeTheImageOnce) {
  testkit::CountingPellMemory memory;
  testkit::FreshPellEngine engine;
  AudioBundleHandler handler;
  pell::DataSourceParams description;
  description.streamType = pell::kStreamTypeCFile;
  description.streamParameters = bundle_.c_str();
  description.decoderType = 5;
  {
    pell::DataSourceHandle source = handler.CreateDataSource("music.pln", description);
    ASSERT_FALSE(source.IsEmpty());
    EXPECT_TRUE(engine.Engine().IsDataSourceLoaded(source));
  }
  // The image of "quiet.pln" is no native container: the load fails and its memory stream frees
  // the image; the handler does not free it again.
  EXPECT_TRUE(handler.CreateDataSource("quiet.pln", description).IsEmpty());
  EXPECT_TRUE(handler.CreateDataSource("short.pln", description).IsEmpty());
  EXPECT_EQ(memory.SiteCount("AudioBundleHandler", "RestoreSound"), 3u);
  // A memory stream that cannot be made still frees the image it was handed.
  memory.FailSite("pell_stream_memorybuffer", "StreamMemoryBufferFactory");
  EXPECT_TRUE(handler.CreateDataSource("music.pln", description).IsEmpty());
  EXPECT_EQ(memory.SiteCount("AudioBundleHandler", "RestoreSound"), 4u);
  EXPECT_EQ(memory.BadFrees(), 0u);
  // Only the loaded sound's image lives on, in the engine's data source.
  EXPECT_EQ(LiveImages(memory), 1u) << memory.LiveSites();
  // Not a bundle path: nothing is rebuilt.
  description.streamParameters = "sounds.ogg";
  EXPECT_TRUE(handler.CreateDataSource("music.pln", description).IsEmpty());
}

}  // namespace
