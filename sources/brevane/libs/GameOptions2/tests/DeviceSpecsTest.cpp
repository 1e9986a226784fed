// The device specs: their values, the provider's fill from the device's answers, the GPU's name,
// and the GL renderer of a real context.
#include "GO/DeviceSpecs/DeviceSpecs.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testkit/FakeDeviceQueries.h"
#include "GO/DeviceSpecs/DeviceSpecs_ios.h"
#include "GO/GameOptions/GameOptions.h"
#include "core/PlatformConfig.h"
#include "testkit/GlContext.h"
#include "video/GLES20/GlApi.h"

namespace {

// Covers the device specs in layers: single values first, then the key-to-value store and its
// conditions, then the provider that fills the store from a device. The provider tests with a
// FakeDevice share it with the specs by shared pointer, so a test can change an answer after the
// specs exist and the next getter sees it. FillSpecs stores a snapshot under fixed keys, which
// GetEntry and EvaluateCondition then read. Two tests run the default provider instead, and the
// one that changes the process-wide PlatformConfig has to put it back.
TEST(SpecValue, FromIntFillsEveryForm) {
  const SpecValue v = SpecValue::FromInt(-1334);
  EXPECT_EQ(v.kind, SpecValue::kInteger);
  EXPECT_TRUE(v.flag);
  EXPECT_EQ(v.integer, -1334);
  EXPECT_EQ(v.real, -1334.0);
  EXPECT_EQ(v.text, "-1334");
  // Only zero clears the flag; the negative -1334 above still reads as true.
  EXPECT_FALSE(SpecValue::FromInt(0).flag);
}

// Text is not parsed when the value is made: the digits in "iPad5,3" reach neither integer nor
// real, and the flag stays false for text that is not empty.
TEST(SpecValue, FromTextLeavesNumbersZero) {
  const SpecValue v = SpecValue::FromText("iPad5,3");
  EXPECT_EQ(v.kind, SpecValue::kText);
  EXPECT_FALSE(v.flag);
  EXPECT_EQ(v.integer, 0);
  EXPECT_EQ(v.real, 0.0);
  EXPECT_EQ(v.text, "iPad5,3");
}

TEST(DeviceSpecs, GetEntryCopiesOrAnswersEmptyWithoutInserting) {
  CDeviceSpecs_ios specs(std::make_unique<FakeDeviceQueries>(std::make_shared<FakeDevice>()));
  specs.SetEntry("CORES", SpecValue::FromInt(4));
  const SpecValue cores = specs.GetEntry("CORES");
  EXPECT_EQ(cores.kind, SpecValue::kInteger);
  EXPECT_EQ(cores.integer, 4);
  EXPECT_EQ(cores.text, "4");
  const SpecValue other = specs.GetEntry("OTHER_GPUS");
  EXPECT_EQ(other.kind, SpecValue::kNone);
  EXPECT_TRUE(other.text.empty());
  // Looking up the missing OTHER_GPUS must leave one entry. A lookup through a map's operator[]
  // would have added an empty one and made it two.
  EXPECT_EQ(specs.Specs().size(), 1u);
  specs.SetEntry("CORES", SpecValue::FromText("many"));  // replaced
  EXPECT_EQ(specs.GetEntry("CORES").kind, SpecValue::kText);
  EXPECT_EQ(specs.Specs().size(), 1u);
}

// The constructor registers the object and the destructor clears the registration, hence the inner
// scope. The first expectation also needs every GameOptions of earlier tests to be gone.
TEST(GameOptions, InstanceFollowsTheLiveManager) {
  EXPECT_EQ(GameOptions::Instance(), nullptr);
  {
    GameOptions options;
    EXPECT_EQ(GameOptions::Instance(), &options);
    EXPECT_EQ(options.GetOptionValues(), nullptr);
    auto table = std::make_unique<OptionTable>();
    table->SetInt("useFog", 0);
    options.SetOptionValues(std::move(table));
    ASSERT_NE(options.GetOptionValues(), nullptr);
    // The fallback 1 differs from the stored 0, so a result of 0 can only come from the table that
    // was handed over.
    EXPECT_EQ(options.GetOptionValues()->GetInt("useFog", 1), 0);
    options.GetDeviceSpecs().SetEntry("W", SpecValue::FromInt(1024));
    options.SetDeviceSpecs(nullptr);  // keeps the current provider
    EXPECT_EQ(options.GetDeviceSpecs().GetEntry("W").integer, 1024);
  }
  EXPECT_EQ(GameOptions::Instance(), nullptr);
}

// Nesting is refused past the program's limit for outside JSON (128 levels), before the recursive
// reader sees it; a deeper text is refused like a broken one, also past the reader's own limit.
TEST(GameOptions, AProfileTextNestedTooDeeplyIsRefused) {
  // With closed false the brackets are left open, so the text is broken at any depth. Those rows
  // keep a refusal for depth apart from one for syntax: 128 closed levels parse, 128 open ones do
  // not.
  struct Case {
    int levels;
    bool closed;
    bool parses;
  };
  // 129 is the first refused depth. 1001 lies just past JsonCpp's default limit of 1000, where its
  // reader throws instead of returning false, so these rows also show that no exception reaches
  // the caller.
  const Case cases[] = {{128, true, true},   {128, false, false}, {129, true, false},
                        {129, false, false}, {1001, true, false}, {1001, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels) + (c.closed ? " closed" : " open"));
    const std::string text = std::string(static_cast<std::size_t>(c.levels), '[') +
                             std::string(c.closed ? static_cast<std::size_t>(c.levels) : 0u, ']');
    Json::Value root;
    EXPECT_EQ(GameOptions::ParseProfileJson(text, root), c.parses);
  }
}

TEST(SpecValue, NotEqualsAndContainsFollowTheKind) {
  SpecValue flagOn;
  flagOn.kind = SpecValue::kBool;
  flagOn.flag = true;
  SpecValue flagOff = flagOn;
  flagOff.flag = false;
  SpecValue real;
  // Only kind and real are set, not text, so the "1.5" row below has to match by number and not by
  // comparing strings.
  real.kind = SpecValue::kReal;
  real.real = 1.5;
  struct Case {
    const char* name;
    SpecValue value;
    const char* text;
    bool notEquals;
    bool contains;
  };
  // The kind of the value decides how the text is read. For the integer 4, "4.9x" reads as 4 and
  // so is not unequal, while "5" is. Contains holds only in text rows: the integer 4 does not
  // contain "4", and the empty string is part of "iPad4,1" without being equal to it. A value of
  // no kind answers false to both.
  const Case cases[] = {
      {"int same", SpecValue::FromInt(4), "4", false, false},
      {"int atoi", SpecValue::FromInt(4), "4.9x", false, false},
      {"int other", SpecValue::FromInt(4), "5", true, false},
      {"real same", real, "1.5", false, false},
      {"real other", real, "abc", true, false},
      {"text same", SpecValue::FromText("iPad4,1"), "iPad4,1", false, true},
      {"text part", SpecValue::FromText("iPad4,1"), "iPad", true, true},
      {"text empty", SpecValue::FromText("iPad4,1"), "", true, true},
      {"text absent", SpecValue::FromText("iPad4,1"), "iPhone", true, false},
      {"bool set", flagOn, "false", true, false},
      {"bool set true", flagOn, "true", false, false},
      {"bool clear", flagOff, "true", true, false},
      {"bool clear false", flagOff, "false", false, false},
      {"none", SpecValue(), "", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.NotEquals(c.text), c.notEquals) << c.name;
    EXPECT_EQ(c.value.Contains(c.text), c.contains) << c.name;
  }
}

TEST(DeviceSpecsProvider, FillsEveryKeyInOrderWithItsKind) {
  auto device = std::make_shared<FakeDevice>();
  const std::unique_ptr<CDeviceSpecs_ios> specs = FakeSpecs(device);
  // An entry from before the fill must not survive it: MODEL is expected to be "iPad5,3" below.
  specs->SetEntry("MODEL", SpecValue::FromText("old"));
  // SystemVersion is asked twice in this one call, for FIRMWARE and again to name the GPU. Caching
  // it or reordering the keys changes the list expected next.
  specs->FillSpecs("1:game:2.0");
  // The device is asked in the order of the table's keys (the GPU's name depends on the version).
  EXPECT_EQ(device->asked,
            (std::vector<std::string>{"SystemVersion", "Manufacturer", "MachineModel", "SystemVersion", "GlRenderer",
                                      "CoreCount", "CpuFrequencyHz", "FileSystemBytes /docs", "PhysicalMemoryBytes",
                                      "ScreenWidthPoints", "ScreenHeightPoints"}));
  struct Expected {
    const char* key;
    std::int32_t kind;
    const char* text;
  };
  // The keys expected as "0", and the empty SOC, have no query of their own in the list above;
  // they are fixed answers. CPUFMAX is in kHz, so 1500000 means 1.5 GHz. The last two keys are
  // never filled and come back with no kind.
  const Expected expected[] = {
      {"CLIENT_ID", SpecValue::kText, "1:game:2.0"},
      {"FIRMWARE", SpecValue::kText, "9.3"},
      {"DEVICE_ID", SpecValue::kText, "00000000-0000-0000-0000-000000000000"},
      {"MANUF", SpecValue::kText, "Maker"},
      {"MODEL", SpecValue::kText, "iPad5,3"},
      {"GPU", SpecValue::kText, "Test GL"},
      {"CORES", SpecValue::kInteger, "4"},
      {"CPUFMAX", SpecValue::kInteger, "1500000"},
      {"BUILD_DEVICE", SpecValue::kText, "0"},
      {"BUILD_PRODUCT", SpecValue::kText, "0"},
      {"CHIPSET", SpecValue::kText, "0"},
      {"SOC", SpecValue::kText, ""},
      {"ARCHITECTURE", SpecValue::kText, "0"},
      {"MICRO_ARCHITECTURE", SpecValue::kText, "0"},
      {"TOTAL_STORAGE_SIZE", SpecValue::kInteger, "65536"},
      {"MEM_T", SpecValue::kInteger, "2048"},
      {"W", SpecValue::kInteger, "1334"},
      {"H", SpecValue::kInteger, "750"},
      {"USER_FOLDER", SpecValue::kText, "/docs"},
      {"OTHER_GPUS", SpecValue::kNone, ""},
      {"GRAPHICS_FEATURE_LEVEL", SpecValue::kNone, ""},
  };
  for (const Expected& e : expected) {
    const SpecValue value = specs->GetEntry(e.key);
    EXPECT_EQ(value.kind, e.kind) << e.key;
    EXPECT_EQ(value.text, e.text) << e.key;
  }
  EXPECT_EQ(specs->GetEntry("CORES").integer, 4);
  EXPECT_EQ(specs->GetEntry("W").real, 1334.0);
  // The table has 21 rows, and the two of no kind are not stored, which leaves 19.
  EXPECT_EQ(specs->Specs().size(), 19u);
}

TEST(DeviceSpecsProvider, FailedQueriesGiveTheirFallbacks) {
  auto device = std::make_shared<FakeDevice>();
  device->storageBytes = -1;
  // Whole kHz are reported, so 999 / 1000 gives 0.
  device->cpuHz = 999;  // below one kHz
  device->widthPoints = 0;
  device->heightPoints = -3;
  device->cores = 0;
  const std::unique_ptr<CDeviceSpecs_ios> specs = FakeSpecs(device);
  EXPECT_EQ(specs->GetTotalStorage(), -1);
  EXPECT_EQ(specs->GetCpuMaxFrequency(), 0);
  EXPECT_EQ(specs->GetScreenWidth(), 0);
  EXPECT_EQ(specs->GetScreenHeight(), 0);
  EXPECT_EQ(specs->GetCoreCount(), 0);
  // Zero bytes counts as a failed query too, and gives -1 just as a negative answer does.
  device->storageBytes = 0;
  EXPECT_EQ(specs->GetTotalStorage(), -1);
  // Cutting such a large power of two down to 32 bits would give 0, so the expected maximum shows
  // that the value is clamped.
  device->memoryBytes = std::uint64_t{1} << 62;  // saturates rather than wraps
  EXPECT_EQ(specs->GetTotalMemory(), 2147483647);
}

TEST(DeviceSpecsProvider, ManufacturerModelAndFirmwareCanBeOverridden) {
  auto device = std::make_shared<FakeDevice>();
  const std::unique_ptr<CDeviceSpecs_ios> specs = FakeSpecs(device);
  DeviceSpecOverrides overrides;
  overrides.manufacturer = "Apple";
  overrides.firmware = "8.4";
  specs->SetOverrides(overrides);
  device->featureSetDevice = true;
  // Set 1 names a GPU only under version 8. The expected A8 therefore depends on the override 8.4
  // being used for the name as well as for FIRMWARE.
  device->featureSets = {1};
  specs->FillSpecs("id");
  EXPECT_EQ(specs->GetEntry("MANUF").text, "Apple");
  EXPECT_EQ(specs->GetEntry("MODEL").text, "iPad5,3");  // not overridden
  EXPECT_EQ(specs->GetEntry("FIRMWARE").text, "8.4");
  EXPECT_EQ(specs->GetEntry("GPU").text, "Apple A8 GPU");  // named by the overridden version
  EXPECT_TRUE(specs->EvaluateCondition("MANUF=Apple"));
}

// The major version selects which feature sets count, and the highest supported one names the GPU:
// on 8, set 0 is the A7 and 1 the A8; on 9, sets 2, 3 and 4 are the A7, A8 and A9. When none
// matches on 7, 8 or 9, the GL renderer is used. From 10 on a device with feature sets stays
// unknown even though GL has a name; without such a device GL names it on every version.
TEST(DeviceSpecsProvider, TheGpuIsNamedByTheSystemVersionAndFeatureSets) {
  struct Case {
    const char* version;
    bool device;
    std::set<std::int32_t> featureSets;
    const char* renderer;
    const char* gpu;
  };
  const char* unknown = CDeviceSpecs::kUnknownGpu;
  const Case cases[] = {
      {"9.3", true, {2, 3, 4}, "GL", "Apple A9 GPU"},
      {"9.3", true, {2}, "GL", "Apple A7 GPU"},
      {"9.0", true, {2, 3}, "GL", "Apple A8 GPU"},
      {"9.0", true, {0, 1}, "GL", "GL"},  // the version 8 sets mean nothing on 9
      {"8.1", true, {0}, "GL", "Apple A7 GPU"},
      {"8.1", true, {0, 1}, "GL", "Apple A8 GPU"},
      {"8.1", true, {}, "GL", "GL"},
      {"8.1", false, {0}, "GL", "GL"},  // no device: GL names it
      {"7.1", true, {0, 1}, "GL", "GL"},
      {"7.1", true, {}, unknown, unknown},  // nor GL
      {"10.3", true, {2, 3, 4}, "GL", unknown},
      {"12", true, {}, "GL", unknown},
      {"12", false, {}, "llvmpipe", "llvmpipe"},  // a desktop has no such device
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    auto device = std::make_shared<FakeDevice>();
    device->version = c.version;
    device->featureSetDevice = c.device;
    device->featureSets = c.featureSets;
    device->renderer = c.renderer;
    testing::internal::CaptureStdout();
    EXPECT_EQ(FakeSpecs(device)->GetDeviceGpu(), c.gpu);
    // The check below compares two booleans, so a missing note for an unknown GPU fails, and so
    // does a note for a known one.
    const std::string note = testing::internal::GetCapturedStdout();
    // An unknown name is noted on standard output, without a line end.
    EXPECT_EQ(note.rfind("assert ", 0) == 0 && note.find("GetDeviceGpu") != std::string::npos,
              std::string(c.gpu) == unknown)
        << note;
    EXPECT_EQ(note.find('\n'), std::string::npos);
  }
}

TEST(GlDeviceSpecs, TheGpuIsTheRendererOfTheCurrentContext) {
  TESTKIT_REQUIRE_GL();
  // Made before the context exists: the renderer is asked for during FillSpecs, not at
  // construction.
  CDeviceSpecs_ios specs;
  {
    testkit::GlContext context;
    ASSERT_TRUE(context.Init());
    const char* renderer = reinterpret_cast<const char*>(kiv::video::gl.GetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    testing::internal::CaptureStdout();
    specs.FillSpecs("id");
    // Ends the capture; the text is dropped because only the entries matter here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(specs.GetEntry("GPU").text, renderer);
    // The test expects Mesa's software renderer behind the context; another GL driver would fail
    // this line.
    EXPECT_NE(specs.GetEntry("GPU").text.find("llvmpipe"), std::string::npos);
    // The desktop's own answers.
    EXPECT_GT(specs.GetEntry("CORES").integer, 0);
    EXPECT_GT(specs.GetEntry("MEM_T").integer, 0);
    EXPECT_FALSE(specs.GetEntry("MODEL").text.empty());
  }
}

// Before any context is current the GPU is the renderer the host read at its start, when it read one.
TEST(DeviceSpecsProvider, WithoutAContextTheGpuIsTheOneTheHostRead) {
  // The first half needs this to hold no renderer name yet, so a test that sets one and leaves it
  // would break the unknown GPU expected below.
  const std::string saved = kiv::PlatformConfig::Instance().glRenderer;
  CDeviceSpecs_ios specs;
  testing::internal::CaptureStdout();
  specs.FillSpecs("id");
  const std::string note = testing::internal::GetCapturedStdout();
  EXPECT_EQ(specs.GetEntry("GPU").text, CDeviceSpecs::kUnknownGpu);
  EXPECT_NE(note.find("GetDeviceGpu"), std::string::npos);
  kiv::PlatformConfig::Instance().glRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
  CDeviceSpecs_ios probed;
  testing::internal::CaptureStdout();
  probed.FillSpecs("id");
  // A name was found, so the note about an unknown GPU must not appear.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(probed.GetEntry("GPU").text, "llvmpipe (LLVM 15.0.6, 256 bits)");
  // The configuration outlives the test. The checks above are EXPECTs, which do not return early,
  // so a failed one still reaches this line.
  kiv::PlatformConfig::Instance().glRenderer = saved;
}

}  // namespace
