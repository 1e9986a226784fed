// The mini-bus mixer with test generators: routing by bus name, attaching and detaching (also
// while another thread mixes), gain fades and requests, its description, and memory failures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "pell_minibus_system.h"
#include "testkit/PellHooks.h"

namespace {

using pell::BusGainRequest;
using pell::MiniBusManager;

// Adds a constant pair to every frame and counts its calls.
class ConstantGenerator : public pell::DataGenerator {
 public:
  ConstantGenerator(std::int32_t left, std::int32_t right) : left_(left), right_(right) {}
  void Generate(std::int32_t* buffer, std::int32_t frames, std::int32_t sampleRate) override {
    ++calls;
    lastRate = sampleRate;
    for (std::int32_t i = 0; i < frames; ++i) {
      buffer[2 * i] += left_;
      buffer[2 * i + 1] += right_;
    }
  }
  int calls = 0;
  std::int32_t lastRate = 0;

 private:
  std::int32_t left_;
  std::int32_t right_;
};

// One block of `frames` frames; the left and right words of its first frame, and whether every
// frame equals the first.
struct Block {
  std::int32_t left = 0;
  std::int32_t right = 0;
  bool uniform = true;
};
Block MixBlock(MiniBusManager& manager, std::int32_t frames = 64) {
  std::vector<std::int32_t> buffer(static_cast<std::size_t>(frames) * 2, 0);
  manager.Mix(buffer.data(), frames);
  Block b{buffer[0], buffer[1], true};
  for (std::int32_t i = 0; i < frames; ++i) b.uniform &= buffer[2 * i] == b.left && buffer[2 * i + 1] == b.right;
  return b;
}

void SetGains(MiniBusManager& manager, const char* bus, std::int32_t kind, float dry, float wet, float seconds) {
  BusGainRequest request;
  request.busName = bus;
  request.kind = kind;
  request.dryGain = dry;
  request.wetGain = wet;
  request.fadeTime = seconds;
  manager.SetBusGain(request);
}

// Each bus gets its own dry gain, so where a generator plays shows in what reaches the block.
TEST(MiniBus, RoutesByBusNameIgnoringCase) {
  struct Case {
    const char* name;
    std::int32_t bus;
    std::int32_t heard;  // of 1000 (AUX1 at 0.25, AUX2 at 0.5, master unchanged)
  };
  const Case cases[] = {{"AUX1", 0, 250},    {"aux1", 0, 250},  {"Aux2", 1, 500}, {"aux2", 1, 500},
                        {"MASTER", 2, 1000}, {"AUX3", 2, 1000}, {"", 2, 1000},    {nullptr, 2, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    MiniBusManager manager;
    ASSERT_TRUE(manager.IsInitialized());
    SetGains(manager, "AUX1", 0, 0.25f, 0.0f, 0.0f);
    SetGains(manager, "AUX2", 0, 0.5f, 0.0f, 0.0f);
    const std::int32_t bus = MiniBusManager::BusNumberFromName(c.name);
    EXPECT_EQ(bus, c.bus);
    ConstantGenerator generator(1000, -1000);
    ASSERT_TRUE(manager.AttachDataGeneratorToBus(bus, &generator));
    const Block b = MixBlock(manager);
    EXPECT_EQ(b.left, c.heard);
    EXPECT_EQ(b.right, -c.heard);
    EXPECT_TRUE(b.uniform);
  }
}

// At the default gains (dry 1, wet 0) the auxiliary buses pass their signal unchanged, added to
// what the block already held and to the master bus's generators.
TEST(MiniBus, DefaultGainsPassTheAuxiliaryBusesUnchanged) {
  MiniBusManager manager;
  ConstantGenerator a(1, 10), b(100, 1000), m(10000, 100000);
  manager.AttachDataGeneratorToBus(pell::kBusAux1, &a);
  manager.AttachDataGeneratorToBus(pell::kBusAux2, &b);
  manager.AttachDataGeneratorToBus(pell::kBusMaster, &m);
  std::vector<std::int32_t> buffer(2 * 32, 7);
  manager.Mix(buffer.data(), 32);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(buffer[2 * i], 7 + 10101);
    EXPECT_EQ(buffer[2 * i + 1], 7 + 101010);
  }
  EXPECT_EQ(manager.GetBusGain(0, 0), 1.0f);
  EXPECT_EQ(manager.GetBusGain(1, 1), 0.0f);
  EXPECT_EQ(a.lastRate, 44100);
  // A bus number that names no bus is kept but plays nowhere.
  ConstantGenerator nowhere(5, 5);
  manager.AttachDataGeneratorToBus(7, &nowhere);
  EXPECT_EQ(MixBlock(manager).left, 10101);
  EXPECT_EQ(nowhere.calls, 0);
}

// Attaching applies at the next block; attaching twice before it leaves one record, on the last
// bus; attaching an active generator moves it.
TEST(MiniBus, AttachesApplyAtTheNextBlockAndTheLastBusWins) {
  MiniBusManager manager;
  SetGains(manager, "AUX2", 0, 0.5f, 0.0f, 0.0f);
  ConstantGenerator g(1000, 1000);
  manager.AttachDataGeneratorToBus(pell::kBusMaster, &g);
  manager.AttachDataGeneratorToBus(pell::kBusAux2, &g);
  EXPECT_EQ(manager.PendingCount(), 2);
  EXPECT_EQ(manager.ActiveCount(), 0);
  EXPECT_EQ(MixBlock(manager).left, 500);
  EXPECT_EQ(g.calls, 1);
  EXPECT_EQ(manager.PendingCount(), 0);
  EXPECT_EQ(manager.ActiveCount(), 1);
  manager.AttachDataGeneratorToBus(pell::kBusMaster, &g);
  EXPECT_EQ(MixBlock(manager).left, 1000);
  EXPECT_EQ(manager.ActiveCount(), 1);
  EXPECT_EQ(g.calls, 2);
}

// A generator attached twice before a block and then detached is never called: its source may
// be gone.
TEST(MiniBus, DetachRemovesEveryRecordOfItsGenerator) {
  MiniBusManager manager;
  ConstantGenerator keep(1, 1);
  manager.AttachDataGeneratorToBus(pell::kBusMaster, &keep);
  {
    auto* gone = new ConstantGenerator(1000, 1000);
    manager.AttachDataGeneratorToBus(pell::kBusAux1, gone);
    manager.AttachDataGeneratorToBus(pell::kBusAux2, gone);
    manager.DetachDataGenerator(gone);
    delete gone;  // under AddressSanitizer a later call would be a use after free
  }
  EXPECT_EQ(MixBlock(manager).left, 1);
  // Active and queued again at once: both go.
  ConstantGenerator g(1000, 1000);
  manager.AttachDataGeneratorToBus(pell::kBusAux1, &g);
  MixBlock(manager);
  manager.AttachDataGeneratorToBus(pell::kBusMaster, &g);
  manager.DetachDataGenerator(&g);
  const int calls = g.calls;
  EXPECT_EQ(MixBlock(manager).left, 1);
  EXPECT_EQ(g.calls, calls);
  EXPECT_EQ(manager.ActiveCount(), 1);
  EXPECT_EQ(manager.PendingCount(), 0);
}

// After detach returns the generator is not called again, even when another thread was mixing a
// block at the time.
TEST(MiniBus, ADetachedGeneratorIsNeverCalledWhileAnotherThreadMixes) {
  MiniBusManager manager;
  std::atomic<bool> stop{false};
  std::thread mixer([&] {
    std::vector<std::int32_t> buffer(2 * 256);
    while (!stop.load()) manager.Mix(buffer.data(), 256);
  });

  class WatchedGenerator : public pell::DataGenerator {
   public:
    void Generate(std::int32_t*, std::int32_t, std::int32_t) override {
      if (detached.load()) lateCalls.fetch_add(1);
      std::lock_guard<std::mutex> lock(mutex);
      ++calls;
      called.notify_all();
    }
    std::atomic<bool> detached{false};
    std::atomic<int> lateCalls{0};
    std::mutex mutex;
    std::condition_variable called;
    int calls = 0;
  };

  int late = 0;
  for (int round = 0; round < 200; ++round) {
    auto* generator = new WatchedGenerator;
    manager.AttachDataGeneratorToBus(round % 3, generator);
    if (round % 2) manager.AttachDataGeneratorToBus((round + 1) % 3, generator);
    {
      std::unique_lock<std::mutex> lock(generator->mutex);
      ASSERT_TRUE(generator->called.wait_for(lock, std::chrono::seconds(20), [&] { return generator->calls > 0; }));
    }
    manager.DetachDataGenerator(generator);
    generator->detached.store(true);
    // Blocks that start from now on must not reach it; a late call would also touch it after
    // the delete below.
    std::this_thread::yield();
    late += generator->lateCalls.load();
    delete generator;
  }
  stop.store(true);
  mixer.join();
  EXPECT_EQ(late, 0);
  EXPECT_EQ(manager.ActiveCount(), 0);
}

// A dry fade from 1 to 0 over 1 s reaches 0.5 after 0.5 s of mixed audio and 0 after 1 s; the
// block's own advance counts for it, so the first block already plays at 0.75.
TEST(MiniBus, GainFadesFollowTheMixedAudio) {
  MiniBusManager manager;
  ConstantGenerator g(1000, 2000);
  manager.AttachDataGeneratorToBus(pell::kBusAux1, &g);
  SetGains(manager, "AUX1", 0, 0.0f, 0.0f, 1.0f);
  const float dry[] = {0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
  for (float expected : dry) {
    const Block b = MixBlock(manager, 11025);  // a quarter second at 44 100 Hz
    EXPECT_FLOAT_EQ(manager.GetBusGain(0, 0), expected);
    EXPECT_EQ(b.left, static_cast<std::int32_t>(1000 * expected));
    EXPECT_EQ(b.right, static_cast<std::int32_t>(2000 * expected));
  }
  // The sample rate times the blocks: at 22 050 Hz the same block is half a second.
  manager.SetSampleRate(22050);
  manager.SetSampleRate(0);  // ignored
  EXPECT_EQ(manager.GetSampleRate(), 22050);
  SetGains(manager, "AUX1", 0, 1.0f, 0.0f, 1.0f);
  MixBlock(manager, 11025);
  EXPECT_FLOAT_EQ(manager.GetBusGain(0, 0), 0.5f);
  EXPECT_EQ(g.lastRate, 22050);
  // An interrupted fade continues from where it was.
  SetGains(manager, "AUX1", 0, 0.0f, 0.0f, 0.5f);
  MixBlock(manager, 5512);
  EXPECT_NEAR(manager.GetBusGain(0, 0), 0.25f, 1e-3f);
}

// Kind 0 fades the dry gain, 1 the wet gain, 2 both over one time; other kinds and buses are
// ignored.
TEST(MiniBus, GainRequestsByKind) {
  struct Case {
    const char* bus;
    std::int32_t kind;
    float aux1Dry, aux1Wet, aux2Dry, aux2Wet;  // after half of the 1 s fade
  };
  const Case cases[] = {
      {"AUX1", 0, 0.75f, 0.0f, 1.0f, 0.0f}, {"aux1", 1, 1.0f, 0.5f, 1.0f, 0.0f},  {"AUX2", 2, 1.0f, 0.0f, 0.75f, 0.5f},
      {"AUX2", 3, 1.0f, 0.0f, 1.0f, 0.0f},  {"AUX2", -1, 1.0f, 0.0f, 1.0f, 0.0f}, {"MASTER", 2, 1.0f, 0.0f, 1.0f, 0.0f},
      {"AUX", 0, 1.0f, 0.0f, 1.0f, 0.0f},   {nullptr, 0, 1.0f, 0.0f, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bus ? c.bus : "(null)") + " kind " + std::to_string(c.kind));
    MiniBusManager manager;
    SetGains(manager, c.bus, c.kind, 0.5f, 1.0f, 1.0f);
    MixBlock(manager, 22050);
    EXPECT_FLOAT_EQ(manager.GetBusGain(0, 0), c.aux1Dry);
    EXPECT_FLOAT_EQ(manager.GetBusGain(0, 1), c.aux1Wet);
    EXPECT_FLOAT_EQ(manager.GetBusGain(1, 0), c.aux2Dry);
    EXPECT_FLOAT_EQ(manager.GetBusGain(1, 1), c.aux2Wet);
    EXPECT_EQ(manager.GetBusGain(0, 2), 0.0f);
    EXPECT_EQ(manager.GetBusGain(2, 0), 0.0f);
  }
}

TEST(MiniBus, DescribesBothAuxiliaryBuses) {
  MiniBusManager manager;
  SetGains(manager, "AUX2", 2, 0.5f, 0.25f, 0.0f);
  MixBlock(manager);
  pell::JsonDebugWriter writer;
  writer.BeginObject();
  writer.Key("buses");
  EXPECT_EQ(manager.Describe(&writer), 0);
  writer.EndObject();
  EXPECT_STREQ(writer.Text(),
               R"({"buses":[{"name":"AUX1","route_to":"MASTER","route_dry_gain":1,"route_wet_gain":0,"dsp_set":false},)"
               R"({"name":"AUX2","route_to":"MASTER","route_dry_gain":0.5,"route_wet_gain":0.25,"dsp_set":false}]})");
}

// Memory failures: a bus that cannot be made leaves no manager (the next try makes one), an
// attachment record that cannot be made attaches nothing, and bus buffers that cannot grow skip
// the block and are tried again on the next.
TEST(MiniBus, MemoryFailures) {
  MiniBusManager::DestroyInstance();
  {
    testkit::CountingPellMemory memory;
    memory.FailSite("pell_minibus_system", "MiniBusManager");
    EXPECT_EQ(MiniBusManager::GetInstance(), nullptr);
    EXPECT_EQ(memory.LiveBlocks(), 0u) << memory.LiveSites();
  }
  MiniBusManager* instance = MiniBusManager::GetInstance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(MiniBusManager::GetInstance(), instance);
  MiniBusManager::DestroyInstance();

  {
    testkit::CountingPellMemory memory;
    MiniBusManager manager;
    ConstantGenerator g(3, 4);
    memory.FailSite("pell_minibus_system", "AttachDataGeneratorToBus");
    EXPECT_FALSE(manager.AttachDataGeneratorToBus(pell::kBusMaster, &g));
    EXPECT_EQ(manager.PendingCount(), 0);
  }
  testkit::CountingPellMemory buffers;
  {
    MiniBusManager manager;
    ConstantGenerator g(3, 4);
    manager.AttachDataGeneratorToBus(pell::kBusMaster, &g);
    buffers.FailNth(1);
    std::vector<std::int32_t> block(2 * 16, 9);
    manager.Mix(block.data(), 16);
    EXPECT_EQ(g.calls, 0);
    EXPECT_EQ(block[0], 9);
    manager.Mix(block.data(), 16);
    EXPECT_EQ(g.calls, 1);
    EXPECT_EQ(block[0], 12);
  }
  EXPECT_EQ(buffers.LiveBlocks(), 0u) << buffers.LiveSites();
}

}  // namespace
