// Walking graphs (seeded): edge choice, conditions, sub-graph calls and returns, the guard against
// walks that never reach a name; the manager's restart and the game's sequence functions.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Characters/CharactersManager.h"
#include "LevelSequences/LevelSequenceFunctionsGame.h"
#include "LevelSequences/LevelSequenceGraph.h"
#include "LevelSequences/LevelSequenceGraphMgr.h"
#include "LevelSequences/LevelSequenceGraphParser.h"
#include "core/GameRandom.h"
#include "testkit/LogCapture.h"
#include "utils/LevelSequenceLabel.h"

namespace {

using kiv::String;

// A graph built through the loader's calls.
class GraphBuilder {
 public:
  // The methods return the builder so that a graph can be written as one chain; the graph is owned
  // here and lives as long as the builder.
  GraphBuilder() : graph(std::make_unique<LevelSequenceGraph>(String("walk"))) {}
  GraphBuilder& Entry(const char* id, const char* label) {
    graph->AddEntryNode(String(id), String(label));
    return *this;
  }
  GraphBuilder& Junction(const char* id) {
    graph->AddJunctionNode(String(id));
    return *this;
  }
  GraphBuilder& Content(const char* id, const char* label) {
    graph->AddContentNode(String(id), ParseSequenceLabel(String(label)));
    return *this;
  }
  GraphBuilder& Call(const char* id, const char* label) {
    graph->AddCallNode(String(id), String(label));
    return *this;
  }
  // Edges of all three kinds share the id "e". Several such edges can leave one node and still be
  // told apart, so edge ids need not be unique in a graph.
  GraphBuilder& Plain(const char* from, const char* to) {
    graph->AddPlainEdge(String("e"), String(from), String(to));
    return *this;
  }
  // The items are taken by value and moved on into the graph, so callers can pass a table entry
  // without losing it.
  GraphBuilder& If(const char* from, const char* to, std::vector<std::string> items) {
    graph->AddConditionalEdge(String("e"), std::move(items), String(from), String(to), parser);
    return *this;
  }
  GraphBuilder& Labelled(const char* from, const char* to, const char* label) {
    graph->AddLabelledEdge(String("e"), String(label), String(from), String(to), parser);
    return *this;
  }
  // Declared before the graph and so destroyed after it: edges are added with a reference to this
  // parser.
  LevelSequenceParserGame parser;
  std::unique_ptr<LevelSequenceGraph> graph;
};

// The next n names of a started walk: each name is advanced past and the graph settled; "-" when
// the walk has no current sequence.
std::vector<std::string> Walk(LevelSequenceGraph& g, int n) {
  // The result can be shorter than n: a walk without a name adds one "-" and ends there.
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    LevelSequence* sequence = g.GetCurrentSequence();
    // The name is copied before Advance moves the sequence on; no sequence and an empty name are
    // treated alike.
    const std::string name = sequence ? sequence->GetCurrent() : std::string();
    names.push_back(name.empty() ? "-" : name);
    if (name.empty()) break;
    sequence->Advance();
    // Advance only moves inside the sequence. Settle then takes the graph on to the next node with
    // a name when the sequence is used up, so it has to follow each Advance.
    g.Settle();
  }
  return names;
}

class GraphWalk : public ::testing::Test {
 protected:
  // Runs for each test, since gtest builds a new fixture every time; the draws therefore do not
  // depend on which tests ran before.
  GraphWalk() { kiv::GameRandom::SeedInstance(77); }
  // Reset comes first so that a graph that has already walked starts afresh;
  // UnknownEntriesAndTargetsEndTheWalk begins the same graph twice.
  void Begin(LevelSequenceGraph& g, const char* label) {
    g.Reset();
    g.Start(String(label));
  }
};

// "[a,b]/2" gives a, b, a, b before the plain edge leads to c. One round is five names, so eleven
// names cover two rounds and the first name of a third.
TEST_F(GraphWalk, ContentNodesAndPlainEdges) {
  GraphBuilder b;
  b.Entry("start", "Main").Content("c1", "[a,b]/2").Content("c2", "[c]/1").Plain("start", "c1").Plain("c1", "c2");
  Begin(*b.graph, "Main");
  // c2 has no edge: the path ends and the walk restarts at the entry.
  EXPECT_EQ(Walk(*b.graph, 11), (std::vector<std::string>{"a", "b", "a", "b", "c", "a", "b", "a", "b", "c", "a"}));
  EXPECT_EQ(b.graph->GetStartLabel(), String("Main"));
}

// x, y and z have no edges, so each name is one departure from the entry and one draw. An edge
// must not come again until all three have been drawn.
TEST_F(GraphWalk, PlainEdgesAreDrawnWithoutRepetition) {
  for (std::int64_t seed : {1, 2, 3, 4, 5}) {
    kiv::GameRandom::SeedInstance(seed);
    GraphBuilder b;
    b.Entry("start", "Main").Content("x", "[x]/1").Content("y", "[y]/1").Content("z", "[z]/1");
    b.Plain("start", "x").Plain("start", "y").Plain("start", "z");
    Begin(*b.graph, "Main");
    const std::vector<std::string> names = Walk(*b.graph, 9);
    // Names 0-2, 3-5 and 6-8 are the three rounds. Each is sorted before comparing, because the
    // order within a round is random and only its contents are fixed.
    for (int round = 0; round < 3; ++round) {
      std::vector<std::string> three(names.begin() + 3 * round, names.begin() + 3 * round + 3);
      std::sort(three.begin(), three.end());
      EXPECT_EQ(three, (std::vector<std::string>{"x", "y", "z"})) << "seed " << seed << " round " << round;
    }
  }
}

// Probability 100 always holds and leads to p. With 0, or with an unknown condition name, the walk
// falls back to the plain edge and gives q.
TEST_F(GraphWalk, ConditionalAndLabelledEdges) {
  struct Case {
    std::vector<std::string> condition;
    const char* expected;
  } cases[] = {{{"Probability", "100"}, "p"}, {{"Probability", "0"}, "q"}, {{"NoSuchCondition", "1"}, "q"}};
  for (const Case& c : cases) {
    GraphBuilder b;
    b.Entry("start", "Main").Content("p", "[p]/1").Content("q", "[q]/1").Content("l", "[l]/1");
    // The labelled edge is added first and the plain one last, so "l" would show up if a labelled
    // edge could be chosen.
    b.Labelled("start", "l", "Door").If("start", "p", c.condition).Plain("start", "q");
    Begin(*b.graph, "Main");
    // Labelled edges never hold; the condition decides every time the entry is left.
    for (const std::string& name : Walk(*b.graph, 20)) EXPECT_EQ(name, c.expected) << c.condition[0];
  }
}

// Both conditions always hold, so the edge tried first wins and the names reveal the order of
// trying.
TEST_F(GraphWalk, ConditionalEdgesAreTriedInShuffledOrder) {
  auto build = [](GraphBuilder& b) {
    b.Entry("start", "Main").Content("p", "[p]/1").Content("q", "[q]/1");
    b.If("start", "p", {"Probability", "100"}).If("start", "q", {"Probability", "100"});
  };
  GraphBuilder shuffled;
  build(shuffled);
  // The graph is given a pointer to this generator, so it has to stay alive while the graph walks.
  // The fixed seed makes the forty names repeatable.
  std::mt19937 generator(std::mt19937::default_seed);
  shuffled.graph->SetShuffleGenerator(&generator);
  Begin(*shuffled.graph, "Main");
  const std::vector<std::string> names = Walk(*shuffled.graph, 40);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"p", "q"}));

  GraphBuilder inOrder;  // no generator: file order
  build(inOrder);
  Begin(*inOrder.graph, "Main");
  // Without a generator the edge added first wins every time, so q is never reached.
  for (const std::string& name : Walk(*inOrder.graph, 10)) EXPECT_EQ(name, "p");
}

// Calls EvaluateNamed directly, without a graph. By the table, character 4 is of type 1 and
// character 5 of type 2. A missing argument counts as 0, and a third item turns the argument of
// IsCharacter into 0 but leaves that of Probability alone.
TEST_F(GraphWalk, NamedConditions) {
  struct Case {
    std::vector<std::string> items;
    std::int32_t character;
    bool holds;
  } cases[] = {
      {{"IsCharacter", "9"}, 9, false},
      {{"IsNotCharacter", "9"}, 9, true},
      {{"IsCharacter", "4"}, 4, true},
      {{"IsCharacter", "4"}, 5, false},
      {{"IsNotCharacter", "4"}, 4, false},
      {{"IsNotCharacter", "4"}, 3, true},
      {{"IsCharacterOfType", "1"}, 4, true},
      {{"IsCharacterOfType", "1"}, 5, false},
      {{"IsCharacterOfType", "9"}, 9, false},
      {{"IsCharacterNotOfType", "2"}, 5, false},
      {{"IsCharacterNotOfType", "2"}, 4, true},
      {{"IsCharacterNotOfType", "9"}, 0, true},
      {{"IsCharacter", "4", "x"}, 0, true},  // three items: the argument counts as 0
      {{"IsCharacter"}, 0, true},
      {{"ischaracter", "0"}, 0, false},  // names are exact
      {{"Probability", "100", "x"}, 0, true},
      {{"Probability"}, 0, false},
      {{}, 0, false},
  };
  // The nine characters, all owned, so that each can be the main character (9 is none: selecting
  // it changes nothing, and no condition on 9 depends on the main character).
  CharactersManager characters;
  // The roster is built in memory with one element per character name, so the test needs no data
  // file.
  pugi::xml_document roster;
  pugi::xml_node table = roster.append_child("MainCharacters");
  for (std::int32_t id = 0; id < CharactersManager::kCharacterCount; ++id)
    table.append_child("Character").append_attribute("Name") = CharactersManager::GetCharacterName(id).CStr();
  characters.LoadCharacters(roster);
  for (std::int32_t id = 0; id < CharactersManager::kCharacterCount; ++id) characters.UnlockCharacter(id, false);
  for (const Case& c : cases) {
    for (std::int32_t id = 0; id <= 8; ++id) {
      // IsCharacter 9 is false and IsNotCharacter 9 true for every character.
      if (c.items.size() == 2 && c.items[1] == "9") {
        characters.SelectCharacter(id);
        EXPECT_EQ(EdgeConditionMgr::EvaluateNamed(c.items), c.holds) << c.items[0] << " with character " << id;
      }
    }
    // For cases with character 9 this selection changes nothing, so character 8 from the loop
    // above is still the main one.
    characters.SelectCharacter(c.character);
    std::string what;
    for (const std::string& item : c.items) what += item + " ";
    EXPECT_EQ(EdgeConditionMgr::EvaluateNamed(c.items), c.holds) << what << "with character " << c.character;
  }
}

// The path is start, call, sub, inner and, once inner is used up, back to the call node and along
// its plain edge to after.
TEST_F(GraphWalk, CalledSubGraphReturnsToItsCaller) {
  GraphBuilder b;
  b.Entry("start", "Main")
      .Call("call", "Bonus")
      .Content("after", "[after]/1")
      .Plain("start", "call")
      .Plain("call", "after");
  b.Entry("sub", "Bonus").Content("inner", "[inner1,inner2]/1").Plain("sub", "inner");
  Begin(*b.graph, "Main");
  // The call has been entered before any name is taken: starting the walk already goes on to the
  // first node that has a name.
  EXPECT_EQ(b.graph->GetCallDepth(), 1u);
  EXPECT_EQ(Walk(*b.graph, 2), (std::vector<std::string>{"inner1", "inner2"}));
  // The sub-graph's path ended at a node without edges: back out through the call node's edge.
  EXPECT_EQ(b.graph->GetCallDepth(), 0u);
  EXPECT_EQ(b.graph->GetCurrentNode()->id, String("after"));
  // "after" has no edge and no caller is left, so the walk restarts at Main and enters the call
  // again before coming back to "after".
  EXPECT_EQ(Walk(*b.graph, 4), (std::vector<std::string>{"after", "inner1", "inner2", "after"}));
}

// In each case the walk would go on forever without reaching a name: an entry without edges
// restarts at itself, "[Loop{0}]/1" holds only a function, and the last call enters itself again
// and again.
TEST_F(GraphWalk, WalksThatNeverReachANameStopWithALine) {
  struct Case {
    const char* what;
    void (*build)(GraphBuilder&);
  } cases[] = {
      {"a cycle of junctions",
       [](GraphBuilder& b) {
         b.Entry("start", "Main")
             .Junction("j1")
             .Junction("j2")
             .Plain("start", "j1")
             .Plain("j1", "j2")
             .Plain("j2", "j1");
       }},
      {"an entry without edges", [](GraphBuilder& b) { b.Entry("start", "Main"); }},
      {"content that yields nothing",
       [](GraphBuilder& b) { b.Entry("start", "Main").Content("c", "[Loop{0}]/1").Plain("start", "c"); }},
      {"a call that calls itself",
       [](GraphBuilder& b) { b.Entry("start", "Main").Call("call", "Main").Plain("start", "call"); }},
  };
  for (const Case& c : cases) {
    GraphBuilder b;
    // The builders are lambdas without captures, so they convert to the plain function pointer in
    // the table.
    c.build(b);
    testkit::LogCapture log;
    // The guard has to act inside Begin, since starting already looks for the first name; a
    // failure here would be a hang.
    Begin(*b.graph, "Main");
    EXPECT_EQ(b.graph->GetCurrentSequence(), nullptr) << c.what;
    EXPECT_TRUE(log.Contains("the walk stops")) << c.what;
  }
}

// Neither an unknown start label nor an edge to a missing node is a runaway walk: the first gives
// no sequence, the second counts as the end of the path.
TEST_F(GraphWalk, UnknownEntriesAndTargetsEndTheWalk) {
  GraphBuilder b;
  b.Entry("start", "Main").Content("c", "[c]/1").Plain("start", "c").Plain("c", "nowhere");
  testkit::LogCapture log;
  Begin(*b.graph, "NoSuchEntry");
  EXPECT_EQ(b.graph->GetCurrentSequence(), nullptr);
  Begin(*b.graph, "Main");
  // c's edge leads nowhere: back to the entry, and c again.
  EXPECT_EQ(Walk(*b.graph, 3), (std::vector<std::string>{"c", "c", "c"}));
  // The capture was set up before both walks, so this covers the unknown entry as well as the
  // missing target.
  EXPECT_FALSE(log.Contains("the walk stops"));
}

TEST_F(GraphWalk, ManagerRestartResetsAndStartsWhereItIsTold) {
  LevelSequenceGraphMgr manager;
  // The manager on the stack is the global instance while it lives, and its function object is the
  // current one.
  EXPECT_EQ(LevelSequenceGraphMgr::Instance(), &manager);
  EXPECT_EQ(LevelSequenceFunctions::Current(), manager.GetFunctions().get());

  LevelSequence tick;
  // Builds by hand the item that "Loop{0}" stands for: the name first, then the argument.
  tick.kind = LevelSequence::kBraced;
  tick.parts = {"Loop", "0"};
  // The queue is given the address of a local item, which stays alive until the restart has
  // emptied the queue.
  manager.GetFunctions()->Enqueue(&tick);
  manager.Restart();  // no level graph: the queue is still cleared
  EXPECT_EQ(manager.GetFunctions()->QueuedCount(), 0u);
}

// The answer tells whether the name is known, and the recorded call shows which receiver ran with
// which arguments. Names are exact, so "wakeboss" is refused.
TEST(SequenceFunctions, ExecuteRunsTheNamedFunction) {
  LevelSequenceFunctionsGame functions;
  std::vector<std::string> calls;
  LevelSequenceFunctionsGame::Receivers receivers;
  receivers.startLoop = [&] { calls.push_back("startLoop"); };
  receivers.loop = [&] { calls.push_back("loop"); };
  // std::to_string writes a float with six decimals, so the argument "12" is recorded as
  // 12.000000. Missing arguments and words such as "soon" arrive as 0.
  receivers.checkpoleSpawnTime = [&](float t) { calls.push_back("checkpole " + std::to_string(t)); };
  receivers.bonusItemSpawnTime = [&](float a, float b) {
    calls.push_back("bonus " + std::to_string(a) + " " + std::to_string(b));
  };
  receivers.wakeBoss = [&] { calls.push_back("wakeBoss"); };
  functions.SetReceivers(receivers);
  struct Case {
    std::vector<std::string> texts;
    bool answer;
    std::string call;
  } cases[] = {
      {{"StartLoop", "0"}, true, "startLoop"},
      {{"Loop", "0"}, true, "loop"},
      {{"CheckpoleSpawnTime", "12"}, true, "checkpole 12.000000"},
      {{"CheckpoleSpawnTime"}, true, "checkpole 0.000000"},
      {{"CheckpoleSpawnTime", "soon"}, true, "checkpole 0.000000"},
      {{"BonusItemSpawnTime", "10", "20"}, true, "bonus 10.000000 20.000000"},
      {{"BonusItemSpawnTime", "2.5"}, true, "bonus 2.500000 0.000000"},
      {{"WakeBoss"}, true, "wakeBoss"},
      {{"wakeboss"}, false, ""},
      {{"Tick", "1"}, false, ""},
      {{}, false, ""},
  };
  for (const Case& c : cases) {
    // The list is shared by all cases, so it is emptied before each one; an empty expected text
    // means that no receiver may run.
    calls.clear();
    EXPECT_EQ(functions.Execute(c.texts), c.answer) << (c.texts.empty() ? "(none)" : c.texts[0]);
    EXPECT_EQ(calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
  }
  // Without receivers the functions are still recognised.
  LevelSequenceFunctionsGame bare;
  // The answer depends on the name alone, so a known function without a receiver still returns
  // true and simply calls nothing.
  EXPECT_TRUE(bare.Execute({"WakeBoss"}));
}

// The second of three queued functions clears the queue while it is being run; the test fixes what
// happens to the items on both sides of it.
TEST(SequenceFunctions, QueuedItemsRunInOrderOnce) {
  LevelSequenceFunctionsGame functions;
  std::vector<std::string> calls;
  LevelSequenceFunctionsGame::Receivers receivers;
  receivers.startLoop = [&] { calls.push_back("start"); };
  receivers.loop = [&] {
    calls.push_back("loop");
    functions.Clear();  // a function that drops the queue does not make anything run twice
  };
  receivers.wakeBoss = [&] { calls.push_back("boss"); };
  functions.SetReceivers(receivers);
  LevelSequence a, b, c;
  for (auto [item, name] : {std::pair{&a, "StartLoop"}, {&b, "Loop"}, {&c, "WakeBoss"}}) {
    item->kind = LevelSequence::kBraced;
    // Only the name is set: these functions are queued without any argument.
    item->parts = {name};
    functions.Enqueue(item);
  }
  functions.RunQueued();
  // "boss" is missing because Clear dropped it before its turn, and "start", which had already
  // run, is not repeated.
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "loop"}));
  EXPECT_EQ(functions.QueuedCount(), 0u);
}

// Checks the names and the base classes that the type identity reports, which the casts in the
// graph tests rely on.
TEST(SequenceTypes, IdentityOfTheSequenceClasses) {
  LevelSequenceGraphParserGame reader;
  LevelSequenceFunctionsGame functions;
  EdgeConditionMgr condition({"Probability", "1"});
  LabeledEdgeMgr labelled;
  LevelSequenceParserGame parser;
  EXPECT_TRUE(kiv::IsKindOf<LevelSequenceGraphParser>(&reader));
  EXPECT_STREQ(reader.GetTypeName(), "LevelSequenceGraphParserGame");
  EXPECT_TRUE(kiv::IsKindOf<LevelSequenceFunctions>(&functions));
  EXPECT_STREQ(functions.GetTypeName(), "LevelSequenceFunctionsGame");
  EXPECT_TRUE(kiv::IsKindOf<EdgeMgr>(&condition));
  EXPECT_TRUE(kiv::IsKindOf<EdgeMgr>(&labelled));
  // The object is looked at through a base pointer, so the answer must come from its actual type,
  // a condition, and not from the pointer's type.
  EXPECT_FALSE(kiv::IsKindOf<LabeledEdgeMgr>(static_cast<EdgeMgr*>(&condition)));
  EXPECT_TRUE(kiv::IsKindOf<LevelSequenceParser>(&parser));
  EXPECT_STREQ(condition.GetTypeName(), "EdgeConditionMgr");
  EXPECT_STREQ(labelled.GetTypeName(), "LabeledEdgeMgr");
}

}  // namespace
