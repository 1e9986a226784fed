#pragma once
// Writes level-sequence graphs as the graph editor's GraphML (yFiles extension elements): node
// labels in data key "d5", shapes in "d6" (y:ShapeNode/y:Shape), edge labels and arrow heads in
// "d10" (y:PolyLineEdge with y:EdgeLabel and y:Arrows), group nodes holding nested graphs whose
// node ids read "group::node" as the editor writes them.
#include <string>

namespace testkit {

class GraphMlWriter {
 public:
  // Shape texts as the editor writes them; kNone writes no shape data.
  static constexpr const char* kNone = nullptr;
  static constexpr const char* kEllipse = "ellipse";
  static constexpr const char* kDiamond = "diamond";
  static constexpr const char* kOctagon = "octagon";
  static constexpr const char* kRectangle = "rectangle";
  // Arrow heads.
  static constexpr const char* kArrowNone = "none";
  static constexpr const char* kArrowStandard = "standard";
  static constexpr const char* kArrowConcave = "concave";
  static constexpr const char* kArrowMandatory = "crows_foot_one_mandatory";
  static constexpr const char* kArrowOptional = "crows_foot_optional";

  // A node; an empty label writes no label data.
  GraphMlWriter& Node(const std::string& id, const char* shape, const std::string& label);
  // A group node; the nodes and edges added until EndGroup go into its nested graph, their ids
  // prefixed with "id::".
  GraphMlWriter& BeginGroup(const std::string& id);
  GraphMlWriter& EndGroup();
  // An edge with a label ("" writes none) and arrow heads; ids are used as given.
  GraphMlWriter& Edge(const std::string& id, const std::string& source, const std::string& target,
                      const std::string& label = "", const char* sourceArrow = kArrowNone,
                      const char* targetArrow = kArrowStandard);
  // Edge data under another key (the editor's "d9" description, say), which the converter ignores.
  GraphMlWriter& EdgeWithData(const std::string& id, const std::string& source, const std::string& target,
                              const std::string& key, const std::string& label, const char* targetArrow);
  // XML written as it stands into the current graph.
  GraphMlWriter& Raw(const std::string& xml);

  // The document.
  std::string Text() const;
  // The id a node added now gets ("group::id" inside a group).
  std::string IdOf(const std::string& id) const { return group_.empty() ? id : group_ + "::" + id; }

 private:
  std::string body_;
  std::string group_;
};

std::string XmlEscape(const std::string& text);

}  // namespace testkit
