// The GraphML converter: which elements become which records, label rules and id prefixes. Each
// case is GraphML written with testkit::GraphMlWriter, converted, and its records decoded here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "LevelSequences/LevelSequenceGraphParser.h"
#include "stream/MemoryStream.h"
#include "testkit/GraphMlWriter.h"
#include "utils/LevelSequence.h"
#include "utils/LevelSequenceLabel.h"

namespace {

using W = testkit::GraphMlWriter;

// Runs the GraphML text through pugixml and the converter and returns the record bytes by value,
// since the stream belongs to the local converter. A parse error is reported but does not end the
// call, so the records then compare against whatever was parsed.
std::string Convert(const std::string& graphml, const char* prefix = "") {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(graphml.c_str()));
  LevelSequenceGraphParser converter;
  converter.SetIdPrefix(kiv::String(prefix));
  // traverse calls for_each for the nodes of the document; the prefix has to be set before this,
  // as the ids are written during the walk.
  document.traverse(converter);
  kiv::MemoryStream& out = converter.GetOutput();
  // The length is given explicitly because record codes contain zero bytes: code 1 is 01 00 00 00,
  // which a zero-terminated copy would cut after one byte.
  return std::string(reinterpret_cast<const char*>(out.Data()), out.GetSize());
}

// The records of a ".bgraphml" byte string, one line each, read here independently of the game's
// reader.
std::vector<std::string> Records(const std::string& bytes) {
  kiv::MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  in.Open();
  auto text = [&] { return kiv::ReadStdString(in); };
  auto u32 = [&] {
    std::uint32_t v = 0;
    in.ReadU32(&v);
    return v;
  };
  std::vector<std::string> lines;
  // Each pass takes at least a code and stops at the end of the bytes, so an empty conversion
  // gives an empty list.
  while (in.Tell() < in.GetSize()) {
    const std::uint32_t code = u32();
    std::string line;
    switch (code) {
      case 0:
        // Each further string is read in a statement of its own: the operands of + may be
        // evaluated in either order, so two text() calls in one expression could swap id and
        // label.
        line = "entry " + text();
        line += " " + text();
        break;
      case 1:
        line = "junction " + text();
        break;
      case 2:
        line = "content " + text();
        // The tree is read from the same stream, which must be left at the next record's code.
        // "[a, b , c]/2" prints as ['a','b','c']x2.
        line += " " + utils::DescribeSequence(LevelSequence::Read(in).get());
        break;
      case 3:
        line = "call " + text();
        line += " " + text();
        break;
      case 4: {
        line = "conditional " + text() + " [";
        // The item count stands between the id and the items; "Probability{50}" is stored as two
        // items and prints as [Probability|50].
        const std::uint32_t n = u32();
        for (std::uint32_t i = 0; i < n; ++i) line += (i ? "|" : "") + text();
        line += "] " + text();
        line += " " + text();
        break;
      }
      case 5:
        line = "labelled " + text();
        line += " " + text();
        line += " " + text();
        line += " " + text();
        break;
      case 6:
        line = "plain " + text();
        line += " " + text();
        line += " " + text();
        break;
      default:
        // No fields are read for an unknown code, so stray output shows up as extra "code" lines
        // in the comparison.
        line = "code " + std::to_string(code);
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(GraphMlConverter, ElementsBecomeRecords) {
  struct Case {
    const char* what;
    W graph;
    std::vector<std::string> records;
  };
  std::vector<Case> cases;
  // The list is empty, so an edge with just one nested end is dropped like the others, and so is
  // the top-level diamond, whose id "n:9" has a colon in it.
  cases.push_back({"group nodes, nested nodes and edges between them give nothing",
                   W().BeginGroup("g")
                       .Node("a", W::kRectangle, "[x]/1")
                       .Node("b", W::kDiamond, "")
                       .Edge("e0", "g::a", "g::b")
                       .EndGroup()
                       .Node("n:9", W::kDiamond, "")
                       .Edge("e1", "g::a", "n5")
                       .Edge("e2", "n5", "g::b"),
                   {}});
  // An ellipse without a label gives nothing, while an octagon without one still gives a call with
  // an empty label. Entry and call labels lose their spaces (" Main Entry " becomes MainEntry),
  // and a diamond stays a junction even with a valid sequence label.
  cases.push_back({"ellipse, diamond and octagon",
                   W().Node("n0", W::kEllipse, "")
                       .Node("n1", W::kOctagon, "")
                       .Node("n2", W::kEllipse, " Main Entry ")
                       .Node("n3", W::kDiamond, "[a]/1")
                       .Node("n4", W::kOctagon, "Sub Graph"),
                   {"call n1 ", "entry n2 MainEntry", "junction n3", "call n4 SubGraph"}});
  // Spaces around names are dropped, a lower-case r counts as R, and a node with no shape at all
  // can still be a content node.
  cases.push_back({"sequence labels",
                   W().Node("n0", W::kRectangle, "[a, b , c]/2")
                       .Node("n1", W::kNone, "[a,[b,c]/R]/*")
                       .Node("n2", W::kEllipse, "")  // an empty ellipse is no content node either
                       .Node("n3", W::kRectangle, "[Boss{3}, x]/r"),
                   {"content n0 ['a','b','c']x2", "content n1 ['a',['b','c']R]*", "content n3 [Boss{'3'},'x']R"}});
  // In turn: no brackets, no repeat count after the slash, a count of zero, an empty list, and
  // plain text.
  cases.push_back({"invalid sequence labels are dropped",
                   W().Node("n0", W::kRectangle, "a,b")
                       .Node("n1", W::kRectangle, "[a]/")
                       .Node("n2", W::kRectangle, "[a]/0")
                       .Node("n3", W::kRectangle, "[]/2")
                       .Node("n4", W::kRectangle, "plain"),
                   {}});
  // The mandatory arrow counts at either end (e1, e2). e5 has one but stays plain because "x" is
  // no function item, and e4 is plain despite its concave arrow. Spaces survive here, both in the
  // argument " 3 " and in the label "Boss Door".
  cases.push_back({"edge kinds by arrow heads",
                   W().Edge("e0", "n0", "n1")
                       .Edge("e1", "n0", "n2", "Probability{50}", W::kArrowNone, W::kArrowMandatory)
                       .Edge("e2", "n0", "n3", "IsCharacter{ 3 }", W::kArrowMandatory, W::kArrowStandard)
                       .Edge("e3", "n0", "n4", "Boss Door", W::kArrowConcave, W::kArrowNone)
                       .Edge("e4", "n0", "n5", "Probability{50}", W::kArrowOptional, W::kArrowConcave)
                       .Edge("e5", "n0", "n6", "x", W::kArrowOptional, W::kArrowMandatory),
                   {"plain e0 n0 n1", "conditional e1 [Probability|50] n0 n2", "conditional e2 [IsCharacter| 3 ] n0 n3",
                    "labelled e3 Boss Door n0 n4", "plain e4 n0 n5", "plain e5 n0 n6"}});
  cases.push_back({"edge data other than d10 is ignored",
                   W().EdgeWithData("e0", "n0", "n1", "d9", "Probability{50}", W::kArrowMandatory)
                       .EdgeWithData("e1", "n0", "n1", "d10", "Probability{50}", W::kArrowMandatory),
                   {"plain e0 n0 n1", "conditional e1 [Probability|50] n0 n1"}});
  // A node or edge without attributes is still converted: missing ids become empty strings, hence
  // "junction " and "plain" followed by three spaces.
  cases.push_back(
      {"text, comments and unknown elements write nothing",
       W().Raw("<!-- a comment -->\nloose text\n<hyperedge id=\"h\"/><port name=\"p\"/>\n")
           .Raw("<node><data key=\"d6\"><y:ShapeNode><y:Shape type=\"diamond\"/></y:ShapeNode></data></node>\n")
           .Raw("<edge/>\n"),
       {"junction ", "plain   "}});
  for (const Case& c : cases) {
    EXPECT_EQ(Records(Convert(c.graph.Text())), c.records) << c.what;
  }
}

// The prefix also goes on the source and target of edges, or they would no longer match their
// nodes. Labels stay as they are, so the call of "Start" still names the entry "Start".
TEST(GraphMlConverter, PrefixGoesOnEveryId) {
  const W graph = W().Node("n0", W::kEllipse, "Start")
                      .Node("n1", W::kDiamond, "")
                      .Node("n2", W::kRectangle, "[a]/1")
                      .Node("n3", W::kOctagon, "Start")
                      .Edge("e0", "n0", "n1")
                      .Edge("e1", "n1", "n2", "Probability{10}", W::kArrowNone, W::kArrowMandatory)
                      .Edge("e2", "n2", "n3", "L", W::kArrowNone, W::kArrowConcave);
  EXPECT_EQ(
      Records(Convert(graph.Text(), "mg_")),
      (std::vector<std::string>{"entry mg_n0 Start", "junction mg_n1", "content mg_n2 ['a']x1", "call mg_n3 Start",
                                "plain mg_e0 mg_n0 mg_n1", "conditional mg_e1 [Probability|10] mg_n1 mg_n2",
                                "labelled mg_e2 L mg_n2 mg_n3"}));
}

TEST(GraphMlConverter, ShapeFlagsAccumulateOverDataElements) {
  // Two shape data elements: the ellipse rule comes first when there is a label.
  const std::string node =
      "<node id=\"n0\"><data key=\"d6\"><y:ShapeNode><y:Shape type=\"diamond\"/></y:ShapeNode></data>"
      "<data key=\"d5\">In</data><data key=\"d6\"><y:ShapeNode><y:Shape type=\"ellipse\"/></y:ShapeNode></data></node>";
  // A single entry record comes out although the diamond is met first, so the kind is settled over
  // all data elements of the node and not at the first shape.
  EXPECT_EQ(Records(Convert(W().Raw(node).Text())), std::vector<std::string>{"entry n0 In"});
}

}  // namespace
