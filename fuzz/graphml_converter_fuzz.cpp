// The GraphML converter on arbitrary documents: whatever the document holds, the records it writes
// form a ".bgraphml" file that the game's reader loads whole, every id carrying the prefix.
#include <cstddef>
#include <cstdint>

#include <pugixml.hpp>

#include "LevelSequences/LevelSequenceGraph.h"
#include "LevelSequences/LevelSequenceGraphParser.h"
#include "stream/MemoryStream.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pugi::xml_document document;
  if (!document.load_buffer(data, size)) return 0;
  LevelSequenceGraphParser converter;
  converter.SetIdPrefix(kiv::String("p_"));
  document.traverse(converter);
  kiv::MemoryStream& out = converter.GetOutput();

  kiv::MemoryStream in(out.Data(), out.GetSize());
  in.Open();
  LevelSequenceGraphParserGame reader;
  std::unique_ptr<LevelSequenceGraph> graph = reader.ParseStream(in, kiv::String("converted.bgraphml"));
  fuzz::Check(graph != nullptr);
  fuzz::Check(in.Tell() == out.GetSize());
  for (const auto& edge : graph->Edges()) {
    fuzz::Check(edge->source.View().substr(0, 2) == "p_" && edge->target.View().substr(0, 2) == "p_");
  }
  for (const auto& [label, id] : graph->Entries()) {
    fuzz::Check(id.View().substr(0, 2) == "p_" && label.View().find(' ') == std::string_view::npos);
  }
  return 0;
}
