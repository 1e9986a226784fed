#include "GO/DeviceSpecs/DeviceSpecs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GO/GameOptions/GameOptions.h"

namespace {

TEST(SpecValue, FromIntFillsEveryForm) {
  const SpecValue v = SpecValue::FromInt(-1334);
  EXPECT_EQ(v.kind, SpecValue::kInteger);
  EXPECT_TRUE(v.flag);
  EXPECT_EQ(v.integer, -1334);
  EXPECT_EQ(v.real, -1334.0);
  EXPECT_EQ(v.text, "-1334");
  EXPECT_FALSE(SpecValue::FromInt(0).flag);
}

TEST(SpecValue, FromTextLeavesNumbersZero) {
  const SpecValue v = SpecValue::FromText("iPad5,3");
  EXPECT_EQ(v.kind, SpecValue::kText);
  EXPECT_FALSE(v.flag);
  EXPECT_EQ(v.integer, 0);
  EXPECT_EQ(v.real, 0.0);
  EXPECT_EQ(v.text, "iPad5,3");
}

TEST(DeviceSpecs, GetEntryCopiesOrAnswersEmptyWithoutInserting) {
  CDeviceSpecs specs;
  specs.SetEntry("CORES", SpecValue::FromInt(4));
  const SpecValue cores = specs.GetEntry("CORES");
  EXPECT_EQ(cores.kind, SpecValue::kInteger);
  EXPECT_EQ(cores.integer, 4);
  EXPECT_EQ(cores.text, "4");
  const SpecValue other = specs.GetEntry("OTHER_GPUS");
  EXPECT_EQ(other.kind, SpecValue::kNone);
  EXPECT_TRUE(other.text.empty());
  EXPECT_EQ(specs.Specs().size(), 1u);
  specs.SetEntry("CORES", SpecValue::FromText("many"));  // replaced
  EXPECT_EQ(specs.GetEntry("CORES").kind, SpecValue::kText);
  EXPECT_EQ(specs.Specs().size(), 1u);
}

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
    EXPECT_EQ(options.GetOptionValues()->GetInt("useFog", 1), 0);
    options.GetDeviceSpecs().SetEntry("W", SpecValue::FromInt(1024));
    options.SetDeviceSpecs(nullptr);  // keeps the current provider
    EXPECT_EQ(options.GetDeviceSpecs().GetEntry("W").integer, 1024);
  }
  EXPECT_EQ(GameOptions::Instance(), nullptr);
}

// The reader stops at 1000 levels by throwing; a deeper text is refused like a broken one.
TEST(GameOptions, AProfileTextNestedTooDeeplyIsRefused) {
  struct Case {
    int levels;
    bool closed;
    bool parses;
  };
  const Case cases[] = {{1000, true, true}, {1000, false, false}, {1001, true, false}, {1001, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels) + (c.closed ? " closed" : " open"));
    GameOptions options;
    const std::string text = std::string(static_cast<std::size_t>(c.levels), '[') +
                             std::string(c.closed ? static_cast<std::size_t>(c.levels) : 0u, ']');
    EXPECT_EQ(options.Initialize("client", text), c.parses);
    EXPECT_EQ(options.ProfileText(), text);
  }
}

}  // namespace
