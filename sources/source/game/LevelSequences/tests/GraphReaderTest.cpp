// Reading ".bgraphml" files into graphs: a converted graph loads back, the load-time rules for ids
// and edges, and damaged files that must give no graph (checked under AddressSanitizer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "LevelSequences/LevelSequenceFunctionsGame.h"
#include "LevelSequences/LevelSequenceGraph.h"
#include "LevelSequences/LevelSequenceGraphMgr.h"
#include "LevelSequences/LevelSequenceGraphParser.h"
#include "stream/MemoryStream.h"
#include "testkit/GraphMlWriter.h"
#include "testkit/LogCapture.h"
#include "testkit/MountedDir.h"
#include "utils/LevelSequenceLabel.h"
#include "utils/XmlDocument.h"

namespace {

using W = testkit::GraphMlWriter;

// Writes the low byte first, as the file format wants: 99 becomes 63 00 00 00.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}
// The count takes 16 bits, low byte first, so the text must be shorter than 65536 bytes for count
// and contents to agree.
void PutText(std::string& out, const std::string& text) {
  out += static_cast<char>(text.size() & 0xFF);
  out += static_cast<char>((text.size() >> 8) & 0xFF);
  out += text;
}
std::string Junction(const std::string& id) {
  std::string r;
  PutU32(r, 1);
  PutText(r, id);
  return r;
}
// Builds the tree part with the sequence's own Write, so these records follow the format the
// loader reads. The label has to be a valid one, since the parse result is used unchecked.
std::string Content(const std::string& id, const char* label) {
  std::string r;
  PutU32(r, 2);
  PutText(r, id);
  kiv::MemoryStream tree;
  tree.Open();
  ParseSequenceLabel(kiv::String(label))->Write(tree);
  r.append(reinterpret_cast<const char*>(tree.Data()), tree.GetSize());
  return r;
}
// The edge id is a fixed "e", as no test here looks an edge up by its id.
std::string Plain(const std::string& source, const std::string& target) {
  std::string r;
  PutU32(r, 6);
  PutText(r, "e");
  PutText(r, source);
  PutText(r, target);
  return r;
}

// Goes through ParseStream, so no file is needed; the name only labels the graph. The graph is
// handed to the caller and outlives the reader and the stream.
std::unique_ptr<LevelSequenceGraph> Read(const std::string& bytes) {
  kiv::MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  in.Open();
  LevelSequenceGraphParserGame reader;
  return reader.ParseStream(in, kiv::String("test.bgraphml"));
}

class GraphFiles : public testkit::MountedDirTest {};

// Follows one graph from GraphML text through the converter and a file into the manager, then
// checks nodes, entries and edges as loaded.
TEST_F(GraphFiles, ConvertedGraphLoadsBack) {
  const W graph = W().Node("n0", W::kEllipse, "Main")
                      .Node("n1", W::kDiamond, "")
                      .Node("n2", W::kRectangle, "[a,b]/2")
                      .Node("n3", W::kOctagon, "Sub")
                      .Node("n4", W::kEllipse, "Sub")
                      .Edge("e0", "n0", "n1")
                      .Edge("e1", "n1", "n2", "Probability{40}", W::kArrowNone, W::kArrowMandatory)
                      .Edge("e2", "n1", "n3", "Door", W::kArrowNone, W::kArrowConcave)
                      .Edge("e3", "n3", "n2");
  File("sequences.graphml", graph.Text());
  // The demo-data tool's path: the document through the stream registry, then the converter.
  std::shared_ptr<pugi::xml_document> document = LoadXmlDocument(kiv::String("sequences.graphml"));
  LevelSequenceGraphParser converter;
  document->traverse(converter);
  // A reference into the converter, which must stay alive until the bytes have been copied into
  // the file.
  kiv::MemoryStream& out = converter.GetOutput();
  File("levelssequences.bgraphml", std::string(reinterpret_cast<const char*>(out.Data()), out.GetSize()));

  LevelSequenceGraphMgr manager;
  manager.LoadLevelGraph(LevelSequenceGraphMgr::kLevelGraphFile);
  LevelSequenceGraph* g = manager.GetLevelGraph();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetName(), kiv::String("levelssequences.bgraphml"));
  EXPECT_EQ(g->NodeCount(), 5u);
  // FindEntry maps an entry label to a node id through a pointer, null when there is no such
  // label, so it is checked before it is dereferenced.
  ASSERT_NE(g->FindEntry(kiv::String("Main")), nullptr);
  EXPECT_EQ(*g->FindEntry(kiv::String("Main")), kiv::String("n0"));
  EXPECT_EQ(*g->FindEntry(kiv::String("Sub")), kiv::String("n4"));
  // A loaded entry is an ordinary junction node; that it is an entry is known only from the label
  // lookup.
  EXPECT_EQ(g->FindNode(kiv::String("n0"))->kind, LevelSequenceNode::kJunction);
  const LevelSequenceNode* content = g->FindNode(kiv::String("n2"));
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->kind, LevelSequenceNode::kContent);
  EXPECT_EQ(utils::DescribeSequence(content->sequence.get()), "['a','b']x2");
  const LevelSequenceNode* call = g->FindNode(kiv::String("n3"));
  EXPECT_EQ(call->kind, LevelSequenceNode::kCall);
  EXPECT_EQ(call->calledLabel, kiv::String("Sub"));

  ASSERT_EQ(g->Edges().size(), 4u);
  const LevelSequenceNode* junction = g->FindNode(kiv::String("n1"));
  // Edges hang on their source node in one list per kind: of the two edges leaving n1, one is
  // conditional and one labelled.
  ASSERT_EQ(junction->conditionalEdges.size(), 1u);
  const EdgeMgr* condition = junction->conditionalEdges[0]->condition;
  ASSERT_TRUE(kiv::IsKindOf<EdgeConditionMgr>(condition));
  EXPECT_EQ(kiv::Cast<EdgeConditionMgr>(condition)->Items(), (std::vector<std::string>{"Probability", "40"}));
  ASSERT_EQ(junction->labelledEdges.size(), 1u);
  const EdgeMgr* labelled = junction->labelledEdges[0]->condition;
  ASSERT_TRUE(kiv::IsKindOf<LabeledEdgeMgr>(labelled));
  // The label is held by EdgeLabel() and by the edge itself; GetLabel() of the same condition
  // object stays empty.
  EXPECT_EQ(kiv::Cast<LabeledEdgeMgr>(labelled)->EdgeLabel(), kiv::String("Door"));
  EXPECT_TRUE(labelled->GetLabel().IsEmpty());
  EXPECT_EQ(junction->labelledEdges[0]->label, kiv::String("Door"));
  EXPECT_EQ(g->FindNode(kiv::String("n3"))->plainEdges.size(), 1u);
  // The draw pool starts out holding the node's plain edges, here the single e3.
  EXPECT_EQ(g->FindNode(kiv::String("n3"))->drawPool.size(), 1u);
  // One condition object for the conditional edge and one for the labelled edge; the two plain
  // edges add none.
  EXPECT_EQ(g->ConditionCount(), 2u);
}

// A file that does not open is no error: both graphs stay null and nothing is logged, unlike a
// damaged file, which writes an error line.
TEST_F(GraphFiles, MissingFileLeavesTheGraphNullWithoutALine) {
  testkit::LogCapture log;
  LevelSequenceGraphMgr manager;
  manager.LoadLevelGraph(LevelSequenceGraphMgr::kLevelGraphFile);
  manager.LoadMiniGameGraph(LevelSequenceGraphMgr::kMiniGameGraphFile);
  EXPECT_EQ(manager.GetLevelGraph(), nullptr);
  EXPECT_EQ(manager.GetMiniGameGraph(), nullptr);
  EXPECT_TRUE(log.Lines().empty());
  manager.Restart();  // nothing to restart
}

// Shows that a restart puts the walk back at the start entry and empties the function queue, and
// that it needs a start label to begin a walk at all.
TEST_F(GraphFiles, RestartResetsTheLevelGraphAndStartsAtTheStartEntry) {
  const W graph =
      W().Node("n0", W::kEllipse, "Main").Node("n1", W::kRectangle, "[a,Loop{0},b]/1").Edge("e0", "n0", "n1");
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(graph.Text().c_str()));
  LevelSequenceGraphParser converter;
  document.traverse(converter);
  File("levelssequences.bgraphml",
       std::string(reinterpret_cast<const char*>(converter.GetOutput().Data()), converter.GetOutput().GetSize()));
  LevelSequenceGraphMgr manager;
  manager.LoadLevelGraph(LevelSequenceGraphMgr::kLevelGraphFile);
  LevelSequenceGraph* g = manager.GetLevelGraph();
  ASSERT_NE(g, nullptr);

  manager.Restart();  // no start entry label: reset only
  EXPECT_EQ(g->GetCurrentSequence(), nullptr);

  manager.SetStartEntryLabel(kiv::String("Main"));
  manager.Restart();
  ASSERT_NE(g->GetCurrentSequence(), nullptr);
  EXPECT_EQ(g->GetCurrentSequence()->GetCurrent(), "a");
  // One Advance goes from "a" to "b": Loop{0} in between is a function item, so it is queued and
  // not returned as a name.
  g->GetCurrentSequence()->Advance();
  EXPECT_EQ(g->GetCurrentSequence()->GetCurrent(), "b");
  EXPECT_EQ(manager.GetFunctions()->QueuedCount(), 1u);
  // Leaving the level: the queue is dropped and the walk begins again.
  manager.Restart();
  // The queued Loop is dropped without being run, and the new walk stands at "a", in front of
  // Loop, so nothing has been queued again.
  EXPECT_EQ(manager.GetFunctions()->QueuedCount(), 0u);
  EXPECT_EQ(g->GetCurrentSequence()->GetCurrent(), "a");
}

// Covers input that is odd but still loads: each case must give a graph, with the doubtful record
// replaced, kept aside or skipped.
TEST(GraphReader, LoadTimeRules) {
  // A second node under an id replaces the first.
  auto g = Read(Junction("n0") + Content("n0", "[a]/1"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->NodeCount(), 1u);
  EXPECT_EQ(g->FindNode(kiv::String("n0"))->kind, LevelSequenceNode::kContent);

  // An edge from an unknown source stays in the edge list and on no node.
  g = Read(Junction("n0") + Plain("zz", "n0"));
  ASSERT_NE(g, nullptr);
  // The edge is kept although no node owns it, so the edge list can hold more edges than the
  // nodes' lists together.
  EXPECT_EQ(g->Edges().size(), 1u);
  EXPECT_TRUE(g->FindNode(kiv::String("n0"))->plainEdges.empty());

  // An unknown code is only its four bytes: the junction right after it is read.
  std::string unknown;
  PutU32(unknown, 99);
  g = Read(unknown + Junction("j"));
  ASSERT_NE(g, nullptr);
  EXPECT_NE(g->FindNode(kiv::String("j")), nullptr);

  // A negative item count ends the conditional edge; reading goes on after the count.
  std::string negative;
  PutU32(negative, 4);
  PutText(negative, "e");
  // All bits set is -1 as a signed 32-bit count. No source or target follows, so the next junction
  // begins right after these four bytes.
  PutU32(negative, 0xFFFFFFFF);
  g = Read(Junction("n0") + negative + Junction("j"));
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->Edges().empty());
  EXPECT_NE(g->FindNode(kiv::String("j")), nullptr);

  // An empty file is an empty graph.
  g = Read("");
  // Null is kept for damaged input; zero bytes hold no broken record, so the result is a graph
  // with no nodes.
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->NodeCount(), 0u);
}

// Each case puts a broken tail behind three good records, so the test also shows that records
// already read do not survive as a partial graph.
TEST(GraphReader, DamagedFilesGiveNoGraph) {
  const std::string good = Junction("n0") + Content("n1", "[a,[b,c]/R]/*") + Plain("n0", "n1");
  std::vector<std::pair<std::string, std::string>> cases;
  cases.push_back({"record code cut short", good + "\x06\x00"});
  // Code 1, then a string count of 65535 with only "abc" behind it. The length 9 (4 + 2 + 3) is
  // given because the literal contains zero bytes.
  cases.push_back({"string count beyond the end", good + std::string("\x01\x00\x00\x00\xff\xff"
                                                                     "abc",
                                                                     9)});
  std::string items;
  PutU32(items, 4);
  PutText(items, "e");
  // The largest positive signed count: it is not caught as negative, so only the check against the
  // two bytes left ("xx") can refuse it.
  PutU32(items, 0x7FFFFFFF);
  cases.push_back({"condition item count beyond the end", good + items + "xx"});
  std::string children;
  PutU32(children, 2);
  PutText(children, "n9");
  PutU32(children, 3);
  PutU32(children, 1);
  PutU32(children, 1);
  // The child count is the last value in the stream, so more than a billion children are announced
  // with no bytes left for them.
  PutU32(children, 0x40000000);
  cases.push_back({"child count beyond the end", good + children});
  const std::string content = Content("n2", "[a,Loop{0},[b]/R]/2");
  // Cuts at 1, 4, 7 and so on, always below the full size, so the tail is never empty and never a
  // whole record. At 4 the code is complete and the id is missing.
  for (std::size_t cut = 1; cut < content.size(); cut += 3) {
    cases.push_back({"content record cut at " + std::to_string(cut), good + content.substr(0, cut)});
  }
  std::string edge = Plain("n0", "n1");
  // Only the last byte is missing: the target's count says 2 and one byte is left.
  cases.push_back({"edge cut short", good + edge.substr(0, edge.size() - 1)});
  for (const auto& [what, bytes] : cases) {
    // A fresh capture for each case, so an error line from an earlier case cannot satisfy the
    // check.
    testkit::LogCapture log;
    EXPECT_EQ(Read(bytes), nullptr) << what;
    EXPECT_TRUE(log.Contains("is damaged")) << what;
  }
  // The common prefix loads on its own, which shows that the failures above come from the tails.
  ASSERT_NE(Read(good), nullptr);
}

}  // namespace
