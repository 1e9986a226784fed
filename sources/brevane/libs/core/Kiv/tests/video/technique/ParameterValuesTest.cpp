// Type texts, literals, lists and clamped assignment of shader parameter values, and the sampler
// part of parameter tables.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "video/technique/ParameterTable.h"
#include "video/texture/TextureLoader.h"
#include "video/technique/ParameterValues.h"

namespace {

using kiv::String;
using kiv::video::ShaderParameter;

// Checks how text becomes typed parameter storage and how that storage is copied under bounds. A
// parameter first gets its type from SetType, which fixes type code, count and byte size;
// ParseLiteral and ParseList then write into that space, and AssignClamped copies a result into a
// target. Much of what is checked is what stays untouched: bytes left alone by short or refused
// input must still hold zero or their earlier value. The last test turns to samplers in a
// ParameterTable and changes a setting of the shared texture loader, which it puts back.
TEST(ParameterValues, TypeTexts) {
  struct Case {
    const char* text;
    std::uint8_t type;
    std::uint16_t count;
    std::uint32_t bytes;
  };
  // The byte size is the count times the element size: "vec4[3]" is 3 * 16 = 48 and "mat4[2]" is 2
  // * 64 = 128, while "float[0]" keeps its type but has no bytes. Letter case does not matter.
  // "[2]", with no name at all, gets the same code as "bool", 9, at 24 bytes per element.
  const Case cases[] = {
      {"vec4[3]", 7, 3, 48}, {"vec4[3", 7, 3, 48},  // the last character is dropped whatever it is
      {"VEC3", 6, 1, 12},    {"bool", 9, 1, 24},     {"[2]", 9, 2, 48},   {"int", 1, 1, 4},
      {"mat3", 3, 1, 36},    {"mat4[2]", 4, 2, 128}, {"3vec4", 8, 1, 48}, {"Mat43", 8, 1, 48},
      {"2vec3", 9, 1, 24},   {"float[0]", 2, 0, 0},  {"vec2", 5, 1, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ShaderParameter value;
    kiv::video::SetType(value, c.text);
    EXPECT_EQ(value.type, c.type);
    EXPECT_EQ(value.count, c.count);
    EXPECT_EQ(value.ByteSize(), c.bytes);
  }
}

TEST(ParameterValues, NewBytesStartZeroed) {
  ShaderParameter value;
  kiv::video::SetType(value, "float[2]");
  kiv::video::ParseList(value, "7 8");
  kiv::video::SetType(value, "float[20]");  // same type, larger count: the old bytes stay
  ASSERT_EQ(value.count, 20);
  EXPECT_EQ(value.As<float>()[0], 7.0f);
  // Elements 0 and 1 still hold 7 and 8 from the list, so the zero check starts at 2, the first
  // element the larger count added.
  for (int i = 2; i < 20; ++i) EXPECT_EQ(value.As<float>()[i], 0.0f) << i;
  kiv::video::SetType(value, "float[4]");  // smaller count: only the count changes
  EXPECT_EQ(value.count, 4);
  EXPECT_EQ(value.As<float>()[1], 8.0f);
  // 40 ints take 160 bytes. The old floats must not show through under the new type, so the check
  // covers elements 0 and 1 as well.
  kiv::video::SetType(value, "int[40]");  // another type, past the inline storage
  for (int i = 0; i < 40; ++i) EXPECT_EQ(value.As<std::int32_t>()[i], 0) << i;
}

TEST(ParameterValues, Literals) {
  ShaderParameter f;
  kiv::video::SetType(f, "float");
  kiv::video::ParseLiteral(f, "0.5", false);
  EXPECT_EQ(f.As<float>()[0], 0.5f);
  ShaderParameter v;
  kiv::video::SetType(v, "vec4");
  kiv::video::ParseLiteral(v, "1 2 3 4", false);
  kiv::video::ParseLiteral(v, "5 6", false);  // the rest stays as it was
  const float expected[4] = {5, 6, 3, 4};
  EXPECT_EQ(std::memcmp(v.value, expected, sizeof(expected)), 0);
  ShaderParameter i;
  kiv::video::SetType(i, "int");
  kiv::video::ParseLiteral(i, "-12", false);
  EXPECT_EQ(i.As<std::int32_t>()[0], -12);
  // An empty literal writes nothing, so the earlier -12 stays instead of turning into 0.
  kiv::video::ParseLiteral(i, "", false);
  EXPECT_EQ(i.As<std::int32_t>()[0], -12);
  ShaderParameter m;
  kiv::video::SetType(m, "mat4");
  kiv::video::ParseLiteral(m, "1 2 3", false);  // matrices have no literal form
  EXPECT_EQ(m.As<float>()[0], 0.0f);
  ShaderParameter a;
  kiv::video::SetType(a, "float[2]");
  kiv::video::ParseLiteral(a, "3", false);  // arrays only take lists
  EXPECT_EQ(a.As<float>()[0], 0.0f);
}

TEST(ParameterValues, Lists) {
  ShaderParameter f;
  kiv::video::SetType(f, "float[2]");
  // The double space counts as one separator, and the third number is dropped because the count is
  // 2.
  kiv::video::ParseList(f, "1  2 3");
  EXPECT_EQ(f.As<float>()[0], 1.0f);
  EXPECT_EQ(f.As<float>()[1], 2.0f);
  // A fresh parameter stands at 2 after one SetType and one ParseList, so a change in how often
  // either one counts shows up here.
  EXPECT_EQ(f.changeCounter, 2);
  ShaderParameter v;
  kiv::video::SetType(v, "vec3[2]");
  // Commas and spaces both separate numbers, and the empty item in ",," uses up no element. The
  // six floats lie without gaps across the two vec3, which is why one memcmp can cover them.
  kiv::video::ParseList(v, "1 2 3,,4 5 6");
  const float expected[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(v.value, expected, sizeof(expected)), 0);
  ShaderParameter i;
  kiv::video::SetType(i, "int[3]");
  // A list shorter than the count leaves the rest as SetType made it, here a zero in the third
  // element.
  kiv::video::ParseList(i, "4 -5");
  EXPECT_EQ(i.As<std::int32_t>()[1], -5);
  EXPECT_EQ(i.As<std::int32_t>()[2], 0);
}

TEST(ParameterValues, AssignClamped) {
  auto make = [](const char* type, const char* text) {
    ShaderParameter p;
    if (type) {
      kiv::video::SetType(p, type);
      kiv::video::ParseLiteral(p, text, false);
    }
    return p;
  };
  ShaderParameter target;
  // The same target takes float, vec2, int, mat4 and float[2] sources in turn, so the later checks
  // also fail if an earlier value survives in the elements they read.
  kiv::video::AssignClamped(target, make("float", "1.5"), make("float", "0"), make("float", "1"));
  EXPECT_EQ(target.As<float>()[0], 1.0f);
  kiv::video::AssignClamped(target, make("float", "-3"), ShaderParameter(), make("float", "1"));
  EXPECT_EQ(target.As<float>()[0], -3.0f);  // only capped above
  // Each component has its own bounds: 5 is cut to 1 and -5 is raised to 0.
  kiv::video::AssignClamped(target, make("vec2", "5 -5"), make("vec2", "0 0"), make("vec2", "1 1"));
  EXPECT_EQ(target.As<float>()[0], 1.0f);
  EXPECT_EQ(target.As<float>()[1], 0.0f);
  // An untyped parameter stands for a missing bound. Here there is no maximum, and -7 is raised to
  // the minimum of -2.
  kiv::video::AssignClamped(target, make("int", "-7"), make("int", "-2"), ShaderParameter());
  EXPECT_EQ(target.As<std::int32_t>()[0], -2);
  // Matrices and arrays are never clamped.
  ShaderParameter matrix;
  kiv::video::SetType(matrix, "mat4");
  matrix.As<float>()[0] = 9.0f;
  kiv::video::AssignClamped(target, matrix, make("float", "0"), make("float", "1"));
  EXPECT_EQ(target.As<float>()[0], 9.0f);
  ShaderParameter pair;
  kiv::video::SetType(pair, "float[2]");
  kiv::video::ParseList(pair, "4 5");
  kiv::video::AssignClamped(target, pair, make("float", "0"), make("float", "1"));
  EXPECT_EQ(target.As<float>()[1], 5.0f);
}

TEST(ParameterTables, SamplerIndexAndBoundState) {
  kiv::video::ParameterTable table;
  kiv::video::SamplerDesc sampler;
  for (const char* name : {"a", "b", "c"}) table.AddSampler(String(name), sampler);
  // Indices follow the order of adding, so the fourth sampler gets 3. The lookup below finds it
  // under another letter case.
  EXPECT_EQ(table.AddSampler(String("d"), sampler), 3);
  EXPECT_EQ(table.FindSampler(String("D")), 3);
  EXPECT_EQ(table.boundStates[3].uvSet, -1);
  EXPECT_EQ(table.boundStates[3].channel, 12);
  EXPECT_EQ(table.boundStates[3].kind, 1);
  EXPECT_TRUE(table.boundTextureNames[3].IsEmpty());
  // The bound filter starts as the texture manager's default, whatever it is set to.
  auto& loader = kiv::video::TextureLoader::Instance();
  const std::uint8_t saved = loader.defaultFilter;
  for (std::uint8_t filter : {0, 1, 2}) {
    loader.defaultFilter = filter;
    // The default is picked up when the sampler is added, so it has to be set before this call. A
    // new name per round, "filter0" to "filter2", gives each setting its own entry.
    const std::int32_t index = table.AddSampler(String(("filter" + std::to_string(filter)).c_str()), sampler);
    EXPECT_EQ(table.boundStates[static_cast<std::size_t>(index)].filter, filter);
  }
  // The loader is a singleton that outlives this test, so a leftover value would change the
  // filters seen by tests that run later.
  loader.defaultFilter = saved;
}

}  // namespace
