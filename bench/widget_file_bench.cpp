// Building a 1 000-node screen from a widget file, against RapidJSON parsing a JSON document with
// the same nodes and values and the same widgets made by hand from it. FindWidget parses the kept
// file bytes anew each call and builds live widgets (names interned, properties applied, children
// added).
//   WidgetFile/FindWidget      GUILoader::FindWidget of a root column holding 1 000 nodes (labels,
//                              buttons, rows with two labels), each with a size, a stretch factor,
//                              a text and an alignment
//   WidgetFile/RapidJsonByHand the anchor: rapidjson::Document::Parse of the same nodes as JSON
//                              objects, then the same widgets made from the DOM by hand (made,
//                              named, sized, stretched, texts and alignment set, children added)
//   WidgetFile/RapidJson       the parse alone, a generic tree of values (a figure)
// Counter: nodes = nodes built a call.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "WickLoader/GUILoader.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonWidget.h"
#include "WickLoader/Widgets/HVContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/Widget.h"
#include "mirel/Path.h"
#include "stream/MemoryStream.h"
#include "testkit/WickWriter.h"

namespace {

constexpr int kRows = 250;  // each row: a row container with two labels, plus a button: 4 nodes

testkit::WickNode Leaf(const char* type, const std::string& name, int i) {
  testkit::WickNode n(type, name);
  n.properties.Numbers("Size", {40.0 + i % 7, 8})
      .Numbers("StretchFactor", {1})
      .Text("TestString", "Item " + std::to_string(i))
      .Enum("Alignment", 5, "Left");
  return n;
}

std::string WidgetFileBytes() {
  testkit::WickNode column("VerticalContainer", "screen");
  for (int i = 0; i < kRows; ++i) {
    testkit::WickNode row("HorizontalContainer", "row" + std::to_string(i));
    row.properties.Numbers("Size", {100, 10}).Numbers("Spacing", {2});
    row.children = {Leaf("Label", "a", i).Bytes(), Leaf("Label", "b", i).Bytes()};
    column.children.push_back(row.Bytes());
    column.children.push_back(Leaf("Button", "button" + std::to_string(i), i).Bytes());
  }
  return testkit::WickFile({column.Bytes()}, "screen");
}

std::string JsonLeaf(const char* type, const std::string& name, int i) {
  return "{\"type\":\"" + std::string(type) + "\",\"name\":\"" + name + "\",\"Size\":[" + std::to_string(40 + i % 7) +
         ",8],\"StretchFactor\":1,\"TestString\":\"Item " + std::to_string(i) + "\",\"Alignment\":\"Left\"}";
}

std::string JsonBytes() {
  std::string json = "{\"type\":\"VerticalContainer\",\"name\":\"screen\",\"children\":[";
  for (int i = 0; i < kRows; ++i) {
    if (i) json += ",";
    json += "{\"type\":\"HorizontalContainer\",\"name\":\"row" + std::to_string(i) +
            "\",\"Size\":[100,10],\"Spacing\":2,\"children\":[" + JsonLeaf("Label", "a", i) + "," +
            JsonLeaf("Label", "b", i) + "]},";
    json += JsonLeaf("Button", "button" + std::to_string(i), i);
  }
  return json + "]}";
}

void WidgetFile_FindWidget(benchmark::State& state) {
  GUIManager gui;
  const std::string bytes = WidgetFileBytes();
  mirel::Path file;
  file.components.Append(kiv::String("screens"));
  gui.loader.LoadFile(file,
                      std::make_shared<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  mirel::Path path = file;
  path.components.Append(kiv::String("screen"));
  for (auto _ : state) {
    std::shared_ptr<Widget> screen = gui.loader.FindWidget(path);
    benchmark::DoNotOptimize(screen.get());
    if (!screen) state.SkipWithError("the screen was not built");
  }
  state.counters["nodes"] = 4.0 * kRows + 1;
}
BENCHMARK(WidgetFile_FindWidget)->Name("WidgetFile/FindWidget")->Unit(benchmark::kMicrosecond);

// A widget from a node of the JSON document, as a hand-written loader would make it.
std::shared_ptr<Widget> MakeByHand(const rapidjson::Value& node) {
  const std::string_view type(node["type"].GetString(), node["type"].GetStringLength());
  std::shared_ptr<Widget> widget;
  std::shared_ptr<WidgetContainer> container;
  std::shared_ptr<LabelWidget> label;
  if (type == "VerticalContainer" || type == "HorizontalContainer") {
    container = std::make_shared<HVContainer>(type == "VerticalContainer" ? 1 : 0);
    widget = container;
  } else {
    label = type == "Button" ? std::make_shared<ButtonWidget>() : std::make_shared<LabelWidget>();
    widget = label;
  }
  widget->SetName(kiv::String(node["name"].GetString()));
  for (auto m = node.MemberBegin(); m != node.MemberEnd(); ++m) {
    const std::string_view key(m->name.GetString(), m->name.GetStringLength());
    const rapidjson::Value& value = m->value;
    if (key == "Size") {
      widget->SetSize({value[0].GetFloat(), value[1].GetFloat()});
    } else if (key == "StretchFactor") {
      widget->SetStretchFactor(value.GetFloat());
    } else if (key == "Spacing" && container) {
      container->SetSpacing(value.GetFloat());
    } else if (key == "TestString" && label) {
      label->SetText(kiv::String(value.GetString()));
    } else if (key == "Alignment" && label) {
      label->SetAlignment(std::string_view(value.GetString()) == "Left" ? 20u : 24u);
    } else if (key == "children" && container) {
      for (const rapidjson::Value& child : value.GetArray()) container->AddChild(MakeByHand(child));
    }
  }
  return widget;
}

void WidgetFile_RapidJsonByHand(benchmark::State& state) {
  const std::string json = JsonBytes();
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError()) state.SkipWithError("the JSON did not parse");
    std::shared_ptr<Widget> screen = MakeByHand(document);
    benchmark::DoNotOptimize(screen.get());
  }
  state.counters["nodes"] = 4.0 * kRows + 1;
}
BENCHMARK(WidgetFile_RapidJsonByHand)->Name("WidgetFile/RapidJsonByHand")->Unit(benchmark::kMicrosecond);

void WidgetFile_RapidJson(benchmark::State& state) {
  const std::string json = JsonBytes();
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError()) state.SkipWithError("the JSON did not parse");
    benchmark::DoNotOptimize(document.MemberCount());
  }
  state.counters["nodes"] = 4.0 * kRows + 1;
}
BENCHMARK(WidgetFile_RapidJson)->Name("WidgetFile/RapidJson")->Unit(benchmark::kMicrosecond);

}  // namespace
