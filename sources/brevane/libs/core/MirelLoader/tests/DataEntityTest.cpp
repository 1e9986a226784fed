// Data entities: the body layout, typed getters with their log lines, embedded-entity paths,
// shared parameters, the initialisation passes and the readers of entity references.
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "SceneFixture.h"
#include "mirel/EntityParamReader.h"

namespace {

using testkit::SceneBody;
using testkit::SceneWriter;

// Supplies a seven-parameter template, with one parameter per kind under test, and loads entities
// from bodies written in memory. Blocks are matched to the definitions by position, so the order
// in the constructor matters: the third block of a body is always the one for "target".
class DataEntityTest : public SceneTest {
 protected:
  DataEntityTest() {
    number_ = Type(kKindNumber, kStorageFloat);
    ring_ = &Template("ring", {Def("speed", number_), Def("mode", Type(kKindEnum)), Def("target", Type(kKindPath)),
                               Def("label", Type(kKindText)), Def("offset", Type(kKindFloats)),
                               Def("kind2048", Type(kKindEnum2048)), Def("kind4096", Type(kKindText4096))});
  }

  // A body of the ring template with the given blocks (absent where empty).
  std::string RingBody(std::vector<std::optional<std::string>> params, const char* name = "Ring") {
    SceneBody body;
    body.name = name;
    body.params = std::move(params);
    return testkit::WriteEntityBody(body);
  }

  // The lines logged since the last call.
  std::vector<std::string> Lines() {
    // Clearing after the copy makes each call report only what was logged since the one before.
    // Tests also call this and drop the result, so that lines logged while loading don't count in
    // the next check.
    auto lines = log_.Lines();
    log_.Clear();
    return lines;
  }

  std::shared_ptr<ValueType> number_;
  const EntityTemplate* ring_;
};

// Compares only the end of a line, because what the logger puts before the message is not part of
// the check. The length test comes first: without it the unsigned subtraction would wrap for a
// line shorter than the tail, and compare would throw.
bool EndsWith(const std::string& line, const std::string& tail) {
  std::string trimmed = line;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  return trimmed.size() >= tail.size() && trimmed.compare(trimmed.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(DataEntityTest, BodyKeepsNameAndParametersAndReadsThePartsBetween) {
  struct Case {
    const char* label;
    std::string animation;
    std::string attachPath;
  };
  // Animation and attachment lie between the name and the parameters and take a varying part of
  // the body. If one variant were read a byte too long or too short, the parameters after it would
  // come out wrong, so each case ends with the same checks on speed and target.
  const Case cases[] = {
      {"no animation, no attachment", "", ""},
      {"animation", "run", ""},
      {"no-animation marker", "- None -", ""},
      {"marker in other case", "- nONe -", ""},
      {"attachment", "", "base/arm"},
      {"path without a name", "", "///"},
      {"all", "jump", "\\x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SceneBody body;
    body.name = "Ring";
    body.position[0] = 5;
    body.animation = c.animation;
    body.attachPath = c.attachPath;
    body.nodeName = "hand";
    body.attachFlags = 32;
    // The middle block is absent, so "mode" gets no parameter at all. That is why two are counted
    // below although three blocks are listed.
    body.params = {SceneWriter().Header(1).Number(3, 2.5).bytes, std::nullopt,
                   SceneWriter().Header(1).Path("a/b").bytes};
    const std::string bytes = testkit::WriteEntityBody(body);
    DataEntity entity(*ring_);
    EXPECT_EQ(LoadBody(entity, bytes), bytes.size());
    EXPECT_STREQ(entity.GetName().CStr(), "Ring");
    EXPECT_EQ(entity.ParamCount(), 2u);
    float speed = 0;
    EXPECT_TRUE(entity.GetFloat("speed", &speed));
    EXPECT_EQ(speed, 2.5f);
    mirel::Path target;
    EXPECT_TRUE(entity.GetPath("target", &target));
    EXPECT_EQ(target.components.Count(), 2u);
  }
}

TEST_F(DataEntityTest, BodyReadsStayInsideTheBody) {
  // A body whose size covers bytes its template does not read: the reader goes on after the body.
  std::string body = RingBody({SceneWriter().Header(1).Number(3, 1).bytes}) + "extra";
  DataEntity entity(*ring_);
  // The size passed covers "extra" but not "next". A result of body.size() therefore shows both
  // that the five unread bytes were skipped and that the reader did not run on into what follows.
  EXPECT_EQ(LoadBody(entity, body + "next", static_cast<std::uint32_t>(body.size())), body.size());
  // A body cut short: what it lacks stays at the defaults, and nothing past it is read.
  const std::string whole =
      RingBody({SceneWriter().Header(1).Number(3, 4).bytes, SceneWriter().Header(1).Enum(9, "nine").bytes,
                SceneWriter().Header(1).Path("x").bytes});
  const std::size_t modeValue = whole.find("nine") - 6;  // the enum's number
  DataEntity cut(*ring_);
  // The data goes on past the size given here, so only the size can stop the reader. The cut
  // leaves three states in one entity: speed is complete, mode has its header but no value, and
  // target was never reached.
  EXPECT_EQ(LoadBody(cut, whole, static_cast<std::uint32_t>(modeValue)), modeValue);
  float speed = 0;
  EXPECT_TRUE(cut.GetFloat("speed", &speed));
  EXPECT_EQ(speed, 4.0f);
  // Starting at -1 shows that the getter really writes the default 0 rather than leaving the
  // variable alone.
  std::int32_t mode = -1;
  EXPECT_TRUE(cut.GetInt("mode", &mode));  // announced, but its value is not in the body: the default
  EXPECT_EQ(mode, 0);
  EXPECT_FALSE(cut.HasParamValue("target", 0));
  // A body longer than the data ends with the data.
  DataEntity truncated(*ring_);
  // Seven bytes are enough for the name, which is kept, but not for any parameter. The load ends
  // at 7, the end of the data, and not at the 4000 it was told.
  EXPECT_EQ(LoadBody(truncated, whole.substr(0, 7), 4000), 7u);
  EXPECT_STREQ(truncated.GetName().CStr(), "Ring");
  EXPECT_EQ(truncated.ParamCount(), 0u);
}

TEST_F(DataEntityTest, MissingParameterLogsTheSearchThenTheGetter) {
  DataEntity entity(*ring_);
  // The template defines "mode" but the body brings no block for it. The getters look among the
  // entity's own parameters, so a defined but absent parameter counts as missing.
  LoadBody(entity, RingBody({}));
  Lines();
  struct Case {
    const char* what;
    std::function<bool()> get;
  };
  // Each output starts with a recognisable value, so that the checks after the loop can tell that
  // a failed getter left it untouched. Callers may thus put their default in the variable first
  // and ignore the result.
  float f[4] = {7, 7, 7, 7};
  std::int32_t i = 7;
  std::uint32_t u = 7;
  std::uint8_t b = 7;
  bool flag = true;
  kiv::String s("keep");
  mirel::Path path;
  path.Parse("keep", 4);
  const Case cases[] = {
      {"float", [&] { return entity.GetFloat("mode", f); }},
      {"int", [&] { return entity.GetInt("mode", &i); }},
      {"u32", [&] { return entity.GetU32("mode", &u); }},
      {"u8", [&] { return entity.GetU8("mode", &b); }},
      {"bool", [&] { return entity.GetBool("mode", &flag); }},
      {"String", [&] { return entity.GetString("mode", &s); }},
      {"vec2f", [&] { return entity.GetVec2f("mode", f); }},
      {"vec3f", [&] { return entity.GetVec3f("mode", f); }},
      {"vec4f", [&] { return entity.GetVec4f("mode", f); }},
      {"quatf", [&] { return entity.GetQuatf("mode", f); }},
      {"mirel::Path", [&] { return entity.GetPath("mode", &path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.get());
    const auto lines = Lines();
    // This has to be an ASSERT, since the lines are indexed right below. The order is part of the
    // check: the search logs its info line before the getter adds its error.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("info: "), std::string::npos);
    EXPECT_TRUE(EndsWith(lines[0], "[DataEntity] Didn't find param 'mode' in entity 'Ring'."));
    EXPECT_NE(lines[1].find("error: "), std::string::npos);
    EXPECT_TRUE(
        EndsWith(lines[1], std::string("[DataEntity] Can't get ") + c.what + " param 'mode' in entity 'Ring'."));
  }
  EXPECT_EQ(std::vector<float>(f, f + 4), std::vector<float>(4, 7.0f));
  EXPECT_EQ(i, 7);
  EXPECT_EQ(u, 7u);
  EXPECT_EQ(b, 7);
  EXPECT_TRUE(flag);
  EXPECT_STREQ(s.CStr(), "keep");
  EXPECT_STREQ(path.components[0].CStr(), "keep");
  // HasParamValue logs the search's line only.
  EXPECT_FALSE(entity.HasParamValue("mode", 0));
  EXPECT_EQ(Lines().size(), 1u);
}

// An entity of many parameters finds them through its table as the scan does: any spelling, the
// first of two equal names, a missing one with the scan's log line, and the same after a copy.
TEST_F(DataEntityTest, ManyParametersAreFoundByNameAsAScanFindsThem) {
  std::vector<std::shared_ptr<ParamDef>> defs;
  SceneBody body;
  body.name = "Many";
  for (int i = 0; i < 20; ++i) {
    // The thirteenth definition repeats the name "p3", so two parameters answer to it, with the
    // values 3 and 12, and no parameter is called "p12".
    defs.push_back(Def(i == 12 ? "p3" : kiv::String::Format("p%d", i).CStr(), number_));
    body.params.push_back(SceneWriter().Header(1).Number(3, i).bytes);
  }
  const EntityTemplate& many = Template("many", defs);
  DataEntity entity(many);
  LoadBody(entity, testkit::WriteEntityBody(body));
  DataEntity copy(many);
  copy.CopyFrom(&entity);
  for (const DataEntity* e : {static_cast<const DataEntity*>(&entity), static_cast<const DataEntity*>(&copy)}) {
    for (int i = 0; i < 20; ++i) {
      // No parameter has this name; its value 12 sits behind the second "p3", which a lookup by
      // name does not reach.
      if (i == 12) continue;
      float value = -1;
      // The definitions use a small p and the lookup a capital one, so a table that hashed or
      // compared names by exact case would fail here.
      EXPECT_TRUE(e->GetFloat(kiv::String::Format("P%d", i), &value)) << i;
      EXPECT_EQ(value, static_cast<float>(i)) << i;
    }
    float value = -1;
    EXPECT_TRUE(e->GetFloat("p3", &value));
    EXPECT_EQ(value, 3.0f);  // the first of the two
    Lines();
    EXPECT_FALSE(e->GetFloat("p20", &value));
    const std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    // (a copy takes the parameters, not the name)
    EXPECT_TRUE(
        EndsWith(lines.front(), "Didn't find param 'p20' in entity '" + std::string(e->GetName().CStr()) + "'."))
        << lines.front();
  }
}

// A getter can fail although the parameter exists, either because its kind does not fit or because
// the index is past its values. The search then succeeds and logs nothing, so one line is expected
// here and not the two of a missing parameter.
TEST_F(DataEntityTest, GettersRefuseOtherKindsAndIndexesPastTheCount) {
  DataEntity entity(*ring_);
  LoadBody(entity,
           RingBody({SceneWriter().Header(2).Number(3, 2.9).Number(3, -1).bytes,
                     SceneWriter().Header(1).Enum(7, "seven").bytes, SceneWriter().Header(1).Path("a").bytes,
                     SceneWriter().Header(1).Text("hello").bytes, SceneWriter().Header(1).Floats({1, 2, 3}).bytes,
                     SceneWriter().Header(1).Enum(3, "three").bytes, SceneWriter().Header(1).Text("t").bytes}));
  Lines();
  // The string getter names the kind it refused.
  kiv::String s("keep");
  // These two hold the same sort of block as "mode" and "label", whose strings can be read, yet
  // GetString turns them down by their kind. GetInt does accept "kind2048", as the next test
  // shows.
  for (const char* name : {"kind2048", "kind4096"}) {
    EXPECT_FALSE(entity.GetString(name, &s));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Cutting the four letters of "kind" leaves the number that the log line must show, for
    // example "2048".
    const std::string kind = std::string(name).substr(4);
    EXPECT_TRUE(EndsWith(lines[0], std::string("[DataEntity] Wrong param's '") + name + "' value type - '" + kind +
                                       "' in entity 'Ring'"));
  }
  EXPECT_STREQ(s.CStr(), "keep");
  // Every other mismatch fails with the getter's line.
  float f[4] = {7, 7, 7, 7};
  std::int32_t i = 7;
  mirel::Path path;
  struct Case {
    const char* line;
    std::function<bool()> get;
  };
  // Speed holds two values, so index 2 is the first one past the end. Offset holds a single value
  // made of three floats, so index 1 is already too far: the index counts values, not the floats
  // within one.
  const Case cases[] = {
      {"Can't get float param 'label'", [&] { return entity.GetFloat("label", f); }},
      {"Can't get float param 'speed'", [&] { return entity.GetFloat("speed", f, 2); }},
      {"Can't get int param 'label'", [&] { return entity.GetInt("label", &i); }},
      {"Can't get int param 'mode'", [&] { return entity.GetInt("mode", &i, 1); }},
      {"Can't get vec3f param 'speed'", [&] { return entity.GetVec3f("speed", f); }},
      {"Can't get vec2f param 'offset'", [&] { return entity.GetVec2f("offset", f, 1); }},
      {"Can't get mirel::Path param 'label'", [&] { return entity.GetPath("label", &path); }},
      {"Can't get String param 'label'", [&] { return entity.GetString("label", &s, 1); }},
      {"Can't get bool param 'offset'",
       [&] {
         bool b = false;
         return entity.GetBool("offset", &b);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_FALSE(c.get());
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.line), std::string::npos);
  }
  EXPECT_EQ(f[0], 7.0f);
  EXPECT_EQ(i, 7);
  EXPECT_TRUE(path.components.Empty());
  EXPECT_FALSE(entity.HasParamValue("speed", 2));
  EXPECT_TRUE(entity.HasParamValue("speed", 1));
}

TEST_F(DataEntityTest, GettersReadEachKind) {
  DataEntity entity(*ring_);
  LoadBody(entity,
           RingBody({SceneWriter().Header(2).Number(3, 2.9).Number(3, -1).bytes,
                     SceneWriter().Header(1).Enum(7, "seven").bytes, SceneWriter().Header(1).Path("/a/b").bytes,
                     SceneWriter().Header(1).Text("hello").bytes, SceneWriter().Header(1).Floats({1, 2, 3, 4, 5}).bytes,
                     SceneWriter().Header(1).Enum(3, "three").bytes, std::nullopt}));
  std::int32_t i = 0;
  EXPECT_TRUE(entity.GetInt("speed", &i));
  // The stored 2.9 is cut to 2, not rounded to 3.
  EXPECT_EQ(i, 2);
  EXPECT_TRUE(entity.GetInt("mode", &i));
  EXPECT_EQ(i, 7);
  EXPECT_TRUE(entity.GetInt("kind2048", &i));
  EXPECT_EQ(i, 3);
  std::uint32_t u = 9;
  EXPECT_TRUE(entity.GetU32("speed", &u, 1));
  // The second value is -1, and a negative number becomes 0 rather than wrapping to 4294967295.
  // The variable starts at 9 to show that the 0 was written.
  EXPECT_EQ(u, 0u);
  kiv::String s;
  EXPECT_TRUE(entity.GetString("mode", &s));
  EXPECT_STREQ(s.CStr(), "seven");
  EXPECT_TRUE(entity.GetString("label", &s));
  EXPECT_STREQ(s.CStr(), "hello");
  // The parameter stores five floats, but the widest getter here takes four. The 9 in the last
  // place must survive all three calls, which shows that the length of the stored list never
  // decides how much is written to the caller's array.
  float out[5] = {0, 0, 0, 0, 9};
  EXPECT_TRUE(entity.GetVec2f("offset", out));
  EXPECT_EQ(out[2], 0.0f);  // two floats only
  EXPECT_TRUE(entity.GetVec3f("offset", out));
  EXPECT_EQ(out[3], 0.0f);
  EXPECT_TRUE(entity.GetQuatf("offset", out));
  EXPECT_EQ(std::vector<float>(out, out + 5), (std::vector<float>{1, 2, 3, 4, 9}));
  mirel::Path path;
  EXPECT_TRUE(entity.GetPath("target", &path));
  EXPECT_TRUE(path.absolute);
  EXPECT_STREQ(path.components[1].CStr(), "b");
}

TEST_F(DataEntityTest, ParamAtChecksItsIndex) {
  DataEntity entity(*ring_);
  LoadBody(entity, RingBody({SceneWriter().Header(1).Number(3, 1).bytes, std::nullopt,
                             SceneWriter().Header(1).Path("a").bytes}));
  // An absent block leaves no gap: "mode" is missing, so "target", third in the template, stands
  // at index 1. An index into the parameters is therefore not an index into the template's
  // definitions.
  ASSERT_NE(entity.ParamAt(1), nullptr);
  EXPECT_TRUE(entity.ParamAt(1)->GetName() == kiv::String("target"));
  EXPECT_EQ(entity.ParamAt(2), nullptr);
  const DataEntity& readOnly = entity;
  EXPECT_EQ(readOnly.ParamAt(0), entity.ParamAt(0));
  EXPECT_EQ(readOnly.ParamAt(99), nullptr);
}

// Adds templates whose parameters hold whole entities. In both of them a number follows the
// embedded entities, so a wrong step while reading an embedded body shows up as a wrong number
// behind it.
class EmbeddedTest : public DataEntityTest {
 protected:
  EmbeddedTest() {
    entities_ = Type(kKindEntity);
    box_ = &Template("box", {Def("sub", entities_), Def("size", number_)});
    holder_ = &Template("holder", {Def("items", entities_), Def("speed", number_)});
  }
  // A box body holding one embedded box (named sub[0]) whose size is the given number.
  std::string Box(const char* name, float size) {
    // Box("A", 1) embeds a box called "A_inner". The inner one has no block for sub, so the
    // nesting ends there, and both boxes carry the same size.
    SceneBody inner;
    inner.name = std::string(name) + "_inner";
    inner.params = {std::nullopt, SceneWriter().Header(1).Number(3, size).bytes};
    SceneBody body;
    body.name = name;
    body.params = {SceneWriter().Header(1).Embedded("box", testkit::WriteEntityBody(inner)).bytes,
                   SceneWriter().Header(1).Number(3, size).bytes};
    return testkit::WriteEntityBody(body);
  }

  std::shared_ptr<ValueType> entities_;
  const EntityTemplate* box_;
  const EntityTemplate* holder_;
};

TEST_F(EmbeddedTest, FindEmbeddedEntityTable) {
  // Two of the value names, "[7]" and "[]", look like indexes on purpose. They show when a
  // component is taken as an index and when the search falls back to comparing it with the names.
  SceneWriter items;
  items.Header(4, true)
      .Name("alpha")
      .Embedded("box", Box("A", 1))
      .Name("[7]")
      .Embedded("box", Box("B", 2))
      .Name("[]")
      .Embedded("box", Box("C", 3))
      .Name("hole")
      .NoEntity();
  SceneBody body;
  body.name = "Root";
  body.params = {items.bytes, SceneWriter().Header(1).Number(3, 0).bytes};
  DataEntity root(*holder_);
  const std::string bytes = testkit::WriteEntityBody(body);
  ASSERT_EQ(LoadBody(root, bytes), bytes.size());
  struct Case {
    const char* path;
    const char* found;  // the entity's name, or null
  };
  // A path alternates between a parameter and one of its elements, so it needs an even number of
  // components to end at an entity. With four values the indexes 0 to 3 are in range; "[7]" is
  // not, and so it is looked up as a name and finds B at index 1.
  const Case cases[] = {
      {"items/[2]", "C"},
      {"items/[x]", "A"},    // not a number: index 0
      {"items/[ +1]", "B"},  // leading blanks and a sign, as atoi reads them
      {"items/[]", "C"},     // too short for an index: found by its value name
      {"items/[7]", "B"},    // past the count: found by its value name
      {"items/[-1]", nullptr},
      {"items/alpha", "A"},
      {"items/ALPHA", "A"},
      {"items/nothing", nullptr},
      {"items/hole", nullptr},  // a null value ends the search
      {"items/[3]/sub/[0]", nullptr},
      {"items/alpha/sub/[0]", "A_inner"},
      {"items/[1]/sub/[0]", "B_inner"},
      {"items/alpha/sub", nullptr},  // one component left: not enough to name an element
      {"items", nullptr},
      {"speed/[0]", nullptr},  // not a parameter of embedded entities
      {"missing/[0]", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    mirel::Path path;
    path.Parse(c.path, static_cast<std::uint32_t>(std::strlen(c.path)));
    DataEntity* found = root.FindEmbeddedEntity(path);
    if (c.found) {
      ASSERT_NE(found, nullptr);
      EXPECT_STREQ(found->GetName().CStr(), c.found);
    } else {
      EXPECT_EQ(found, nullptr);
    }
  }
}

TEST_F(EmbeddedTest, NestingStopsAt32AndSkipsDeeperBodiesBySize) {
  // 40 boxes, each holding the next; the top one is read as a body, so its embedded boxes are at
  // depths 1 to 39.
  std::string body;
  // The body is built from the inside out, since each box must hold the finished bytes of the next
  // one. Every box stores its own depth as its size, which lets the walk below check that it reads
  // the right level.
  for (int depth = 39; depth >= 0; --depth) {
    SceneBody box;
    box.name = "box" + std::to_string(depth);
    box.params = {
        depth == 39 ? std::nullopt : std::optional<std::string>(SceneWriter().Header(1).Embedded("box", body).bytes),
        SceneWriter().Header(1).Number(3, depth).bytes};
    body = testkit::WriteEntityBody(box);
  }
  DataEntity top(*box_);
  ASSERT_EQ(LoadBody(top, body), body.size());
  const DataEntity* at = &top;
  int depth = 0;
  while (std::shared_ptr<const EntityParam> sub = at->ParamAt(0)) {
    // Where no sub parameter exists, index 0 is "size" instead, so the name has to be checked
    // before an entity is asked for. A sub without an entity ends the walk as well.
    if (sub->GetName() != kiv::String("sub") || !sub->GetEntityAt(0)) break;
    at = sub->GetEntityAt(0);
    ++depth;
    float size = -1;
    EXPECT_TRUE(at->GetFloat("size", &size));
    EXPECT_EQ(size, static_cast<float>(depth));  // every kept level is read in step
  }
  EXPECT_EQ(depth, EntityParam::kMaxEmbeddedDepth);
  float size = -1;
  // The top box's size lies behind all the nested bodies. Reading 0 here shows that the levels
  // left out, 33 to 39 with a limit of 32, were passed over by exactly their length.
  EXPECT_TRUE(top.GetFloat("size", &size));
  EXPECT_EQ(size, 0.0f);
}

TEST_F(EmbeddedTest, CopyFromSharesTheParameters) {
  DataEntity a(*box_);
  LoadBody(a, Box("A", 1));
  const EntityTemplate& otherTemplate = Template("other");
  DataEntity b(otherTemplate);
  b.SetName("B");
  const std::uint32_t bId = b.GetInstanceId();
  // The copy takes over the template and the parameter objects themselves but keeps its own name
  // and instance id. The checks compare pointers, because equal values alone would not tell
  // sharing from copying.
  b.CopyFrom(&a);
  EXPECT_EQ(&b.GetTemplate(), box_);
  EXPECT_STREQ(b.GetName().CStr(), "B");
  EXPECT_EQ(b.GetInstanceId(), bId);
  EXPECT_EQ(b.ParamAt(1), a.ParamAt(1));
  // A new value loaded into a's parameter (as the live editor does) is seen through b.
  const std::string block = SceneWriter().Header(1).Number(3, 42).bytes;
  kiv::MemoryStream stream(block.data(), static_cast<std::uint32_t>(block.size()));
  kiv::scene::CheckedReader reader(stream);
  // Loading in place replaces the value 1 inside the existing parameter object. Had a been given a
  // new object instead, b would go on reading the old value.
  a.GetParam("size")->Load(reader, project_);
  float size = 0;
  EXPECT_TRUE(b.GetFloat("size", &size));
  EXPECT_EQ(size, 42.0f);
  b.CopyFrom(&b);  // itself: nothing changes
  EXPECT_EQ(b.ParamAt(1), a.ParamAt(1));
}

// Counts its initialisation passes.
class CountingEntity : public Entity {
 public:
  using Entity::Entity;
  void Init() override {
    // The flag must be looked at before the base runs, because the base sets it; afterwards every
    // call would look like a repeat. The counters thus hold the passes that took effect, not the
    // calls.
    if (!(GetFlags() & kFlagInitialised)) ++inits;
    Entity::Init();
  }
  void PostInit() override {
    if (!(GetFlags() & kFlagPostInitialised)) ++postInits;
    Entity::PostInit();
  }
  int inits = 0;
  int postInits = 0;
};

class CountingMaker : public EntityFactory {
 public:
  // Makes the counting class whatever the template, so every entity the project creates while
  // loading can be cast to CountingEntity.
  DataEntity* Create(const EntityTemplate& t) override { return new CountingEntity(t); }
};

TEST_F(EmbeddedTest, InitialisationReachesEmbeddedEntitiesOnce) {
  CountingMaker maker;
  // Embedded entities are created while the body loads, so the factory has to be in place before
  // LoadBody. The outer entity is made directly and does not go through it.
  project_.SetEntityFactory(&maker);
  SceneBody inner;
  inner.name = "inner";
  SceneBody body;
  body.name = "outer";
  // The second value holds no entity, so both passes also have to get past a null element.
  body.params = {SceneWriter().Header(2).Embedded("box", testkit::WriteEntityBody(inner)).NoEntity().bytes};
  DataEntity outer(*box_);
  const std::string bytes = testkit::WriteEntityBody(body);
  ASSERT_EQ(LoadBody(outer, bytes), bytes.size());
  // The static_cast is valid only because the factory set above made this entity.
  auto* embedded = static_cast<CountingEntity*>(outer.ParamAt(0)->GetEntityAt(0));
  ASSERT_NE(embedded, nullptr);
  outer.Init();
  outer.Init();
  EXPECT_EQ(embedded->inits, 1);
  // Init alone must not start the second pass; the embedded entity's PostInit waits until the
  // outer one's runs.
  EXPECT_EQ(embedded->postInits, 0);
  outer.PostInit();
  outer.RunPostInit();
  EXPECT_EQ(embedded->postInits, 1);
  // The mask takes the two lowest flag bits, which are both set once the two passes are done.
  EXPECT_EQ(embedded->GetFlags() & 3, 3);
  EXPECT_EQ(outer.GetFlags() & 3, 3);
  // Reinit copies and runs both passes, which do nothing once their bits are set.
  DataEntity again(*box_);
  // Reinit shares the parameters of outer, so its passes meet the same embedded entity again. That
  // entity's bits are already set, and its count stays at 1.
  again.Reinit(&outer);
  EXPECT_EQ(again.GetFlags() & 3, 3);
  EXPECT_EQ(embedded->inits, 1);
}

// A class the reference readers cast to.
class Material : public Entity {
  DECLARE_TYPE_IDENTITY(Material, "Material", Entity)
 public:
  using Entity::Entity;
};

TEST_F(EmbeddedTest, ReferenceReadersResolvePathsAndCast) {
  const auto paths = Type(kKindPath);
  const EntityTemplate& userTemplate =
      Template("user", {Def("Materials", paths), Def("Shadow", paths), Def("Speed", number_)});
  Material stone(*box_), wood(*box_);
  stone.SetName("stone");
  wood.SetName("wood");
  Entity plain(*box_);
  plain.SetName("plain");
  // The list needs a single element type. Without the casts, Material* and Entity* would be mixed
  // and the type could not be deduced.
  for (Entity* e : {static_cast<Entity*>(&stone), static_cast<Entity*>(&wood), &plain}) {
    project_.Entities().Add(e, mirel::RegisterById | mirel::RegisterByName);
  }
  SceneBody body;
  body.name = "user";
  body.params = {SceneWriter()
                     .Header(4, true)
                     .Name("a")
                     .Path("stone")
                     .Name("b")
                     .Path("nothing")
                     .Name("c")
                     .Path("wood")
                     .Name("d")
                     .Path("plain")
                     .bytes,
                 SceneWriter().Header(1).Path("nothing").bytes, SceneWriter().Header(1).Number(3, 1).bytes};
  DataEntity user(userTemplate);
  LoadBody(user, testkit::WriteEntityBody(body));

  std::vector<std::pair<kiv::String, Material*>> list;
  EntityParamReader::ReadList(user, list, "Materials", true);
  // When the whole list is read, a path that leads nowhere or to another class still gets its
  // entry, with a null pointer. Entry i therefore always belongs to value i, and callers must
  // check each pointer.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_STREQ(list[1].first.CStr(), "b");
  EXPECT_EQ(list[0].second, &stone);
  EXPECT_EQ(list[1].second, nullptr);  // names no entity
  EXPECT_EQ(list[2].second, &wood);
  EXPECT_EQ(list[3].second, nullptr);  // not a material
  list.clear();
  EntityParamReader::ReadList(user, list, "Shadow", false);  // unresolved: nothing appended
  EXPECT_TRUE(list.empty());
  EntityParamReader::ReadList(user, list, "Materials", false);  // the first path, with an empty name
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].first.IsNull());
  EXPECT_EQ(list[0].second, &stone);
  // The reader appends and does not clear, so the entry from the previous call is still there and
  // the missing parameter adds none.
  EntityParamReader::ReadList(user, list, "Missing", true);
  EXPECT_EQ(list.size(), 1u);

  // ReadRef has three outcomes: without a value the pointer keeps what it had, with a path that
  // finds nothing it becomes null, and with several paths the first one counts. The pointer starts
  // at wood so that the first outcome can be told from the second.
  Material* ref = &wood;
  EntityParamReader::ReadRef(user, ref, "Missing");
  EXPECT_EQ(ref, &wood);  // no value: untouched
  EntityParamReader::ReadRef(user, ref, "Shadow");
  EXPECT_EQ(ref, nullptr);
  EntityParamReader::ReadRef(user, ref, "Materials");
  EXPECT_EQ(ref, &stone);
}

TEST_F(EmbeddedTest, ProjectFindsRootEntitiesAndWhatTheyEmbed) {
  DataEntity root(*holder_);
  SceneWriter items;
  items.Header(1, true).Name("first").Embedded("box", Box("A", 1));
  SceneBody body;
  body.name = "Root";
  body.params = {items.bytes, std::nullopt};
  LoadBody(root, testkit::WriteEntityBody(body));
  DataEntity older(*holder_);
  older.SetName("root");
  project_.Entities().Add(&older, mirel::RegisterByName);
  // The order of these two calls matters. The names "root" and "Root" are equal to the search,
  // which ignores case, and the entity added last hides the earlier one.
  project_.Entities().Add(&root, mirel::RegisterByName);
  DataEntity byIdOnly(*holder_);
  byIdOnly.SetName("hidden");
  // Registered by id alone, this entity must stay out of reach of a search by name.
  project_.Entities().Add(&byIdOnly, mirel::RegisterById);
  struct Case {
    const char* path;
    const DataEntity* found;
  };
  const Case cases[] = {
      {"ROOT", &root},  // the newest of that name
      {"Root/items", nullptr},
      {"Root/items/first", root.ParamAt(0)->GetEntityAt(0)},
      {"Root/items/[0]/sub/[0]", root.ParamAt(0)->GetEntityAt(0)->ParamAt(0)->GetEntityAt(0)},
      {"/Root", nullptr},  // absolute paths start at a scene root
      {"hidden", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    mirel::Path path;
    path.Parse(c.path, static_cast<std::uint32_t>(std::strlen(c.path)));
    EXPECT_EQ(project_.FindEntity(path), c.found);
  }
  project_.Entities().Remove(&root);
  // With the newer entity gone, the older one of the same name is found again, so adding a second
  // one had hidden it and not replaced it.
  EXPECT_EQ(project_.FindRootEntity("root"), &older);
  EXPECT_EQ(project_.FindRootEntity(kiv::String()), nullptr);
}

}  // namespace
