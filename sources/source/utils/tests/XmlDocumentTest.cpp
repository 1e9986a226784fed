// XML documents by stream name: parsed when the stream opens and parses, empty otherwise.
#include <gtest/gtest.h>

#include "testkit/MountedDir.h"
#include "utils/XmlDocument.h"

namespace {

class XmlDocumentTest : public testkit::MountedDirTest {};

TEST_F(XmlDocumentTest, ParsesANamedStream) {
  File("doc.xml", "<root><item a=\"1\"/></root>");
  auto document = LoadXmlDocument(kiv::String("doc.xml"));
  ASSERT_TRUE(document);
  // In pugixml a missing node or attribute gives an empty handle whose value is "", so a wrong
  // tree fails this comparison instead of crashing.
  EXPECT_STREQ(document->child("root").child("item").attribute("a").value(), "1");
}

TEST_F(XmlDocumentTest, MissingOrMalformedStreamsGiveAnEmptyDocument) {
  // The mismatched end tag is met after root and item were created, so this also covers dropping a
  // partial tree.
  File("broken.xml", "<root><item></root>");
  for (const char* name : {"absent.xml", "broken.xml"}) {
    auto document = LoadXmlDocument(kiv::String(name));
    ASSERT_TRUE(document) << name;
    EXPECT_TRUE(document->first_child().empty()) << name;
  }
}

}  // namespace
