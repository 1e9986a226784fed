// A level-sequence graph of 2 000 nodes written as the graph editor's GraphML: converted to the
// ".bgraphml" records and loaded into a graph, against parsing the same document with pugixml
// alone (the floor the conversion stands on).
#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "LevelSequences/LevelSequenceGraph.h"
#include "LevelSequences/LevelSequenceGraphParser.h"
#include "stream/MemoryStream.h"
#include "testkit/GraphMlWriter.h"

namespace {

constexpr int kNodes = 2000;

// Entries every 100 nodes, then runs of content nodes joined by plain edges, a junction every
// tenth node with a conditional and a labelled edge, and a call every fiftieth.
std::string Document() {
  using W = testkit::GraphMlWriter;
  W w;
  for (int i = 0; i < kNodes; ++i) {
    const std::string id = "n" + std::to_string(i);
    if (i % 100 == 0) {
      w.Node(id, W::kEllipse, "Entry" + std::to_string(i / 100));
    } else if (i % 50 == 25) {
      w.Node(id, W::kOctagon, "Entry" + std::to_string((i / 100 + 1) % (kNodes / 100)));
    } else if (i % 10 == 0) {
      w.Node(id, W::kDiamond, "");
    } else {
      w.Node(id, W::kRectangle, "[chunk_" + std::to_string(i) + ", Loop{0}, [a_" + std::to_string(i) + ", b]/R]/2");
    }
  }
  for (int i = 0; i + 1 < kNodes; ++i) {
    const std::string from = "n" + std::to_string(i), to = "n" + std::to_string(i + 1);
    w.Edge("e" + std::to_string(i), from, to);
    if (i % 10 == 0) {
      const std::string far = "n" + std::to_string((i + 7) % kNodes);
      w.Edge("c" + std::to_string(i), from, far, "Probability{30}", W::kArrowNone, W::kArrowMandatory);
      w.Edge("l" + std::to_string(i), from, far, "Door", W::kArrowConcave, W::kArrowNone);
    }
  }
  return w.Text();
}

const std::string& TheDocument() {
  static const std::string document = Document();
  return document;
}

void BM_ConvertAndLoad(benchmark::State& state) {
  const std::string& text = TheDocument();
  for (auto _ : state) {
    pugi::xml_document document;
    document.load_buffer(text.data(), text.size());
    LevelSequenceGraphParser converter;
    document.traverse(converter);
    kiv::MemoryStream& out = converter.GetOutput();
    kiv::MemoryStream in(out.Data(), out.GetSize());
    in.Open();
    LevelSequenceGraphParserGame reader;
    std::unique_ptr<LevelSequenceGraph> graph = reader.ParseStream(in, kiv::String("bench.bgraphml"));
    if (!graph || graph->NodeCount() != kNodes) state.SkipWithError("the graph did not load whole");
    benchmark::DoNotOptimize(graph);
  }
}
BENCHMARK(BM_ConvertAndLoad)->Unit(benchmark::kMillisecond);

void BM_PugixmlParseOnly(benchmark::State& state) {
  const std::string& text = TheDocument();
  for (auto _ : state) {
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size())) state.SkipWithError("the document did not parse");
    benchmark::DoNotOptimize(document.first_child());
  }
}
BENCHMARK(BM_PugixmlParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
