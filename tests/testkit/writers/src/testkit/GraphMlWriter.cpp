/*
 * Builds a GraphML document by appending XML to one growing body, which Text() wraps in the
 * header, key declarations and outer graph. The path of the open groups is the other state: Node
 * and BeginGroup prefix their ids with it, while edges take ids as given. Each BeginGroup needs
 * its EndGroup before Text(), which closes only the outer graph.
 */
#include "testkit/GraphMlWriter.h"

namespace testkit {

// The apostrophe passes unchanged, which is valid because the attributes here are written in
// double quotes.
std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

GraphMlWriter& GraphMlWriter::Node(const std::string& id, const char* shape, const std::string& label) {
  body_ += "<node id=\"" + XmlEscape(IdOf(id)) + "\">\n";
  if (!label.empty()) body_ += "  <data key=\"d5\">" + XmlEscape(label) + "</data>\n";
  if (shape) {
    body_ += "  <data key=\"d6\"><y:ShapeNode><y:Geometry height=\"30.0\" width=\"30.0\" x=\"0.0\" y=\"0.0\"/>";
    body_ += "<y:Shape type=\"" + std::string(shape) + "\"/></y:ShapeNode></data>\n";
  }
  body_ += "</node>\n";
  return *this;
}

GraphMlWriter& GraphMlWriter::BeginGroup(const std::string& id) {
  body_ += "<node id=\"" + XmlEscape(IdOf(id)) + "\" yfiles.foldertype=\"group\">\n";
  body_ += "  <data key=\"d6\"><y:ProxyAutoBoundsNode><y:Realizers active=\"0\"><y:GroupNode>";
  body_ += "<y:Shape type=\"roundrectangle\"/></y:GroupNode></y:Realizers></y:ProxyAutoBoundsNode></data>\n";
  // The path changes only after the group's own id is written, so that id carries just the outer
  // prefix. Group b inside a is node a::b, and a node n added next becomes a::b::n.
  group_ = IdOf(id);
  body_ += "<graph edgedefault=\"directed\" id=\"" + XmlEscape(group_) + ":\">\n";
  return *this;
}

GraphMlWriter& GraphMlWriter::EndGroup() {
  body_ += "</graph>\n</node>\n";
  // Drops the last part of the path: a::b goes back to a, and a goes back to empty. The cut is at
  // the last separator, so a group's id must not contain one itself.
  const std::size_t cut = group_.rfind("::");
  group_ = cut == std::string::npos ? std::string() : group_.substr(0, cut);
  return *this;
}

// For nodes in a group, pass the full id, such as IdOf gives while that group is open. Unlike a
// node's shape, the arrow texts must not be null, as each becomes a std::string.
GraphMlWriter& GraphMlWriter::Edge(const std::string& id, const std::string& source, const std::string& target,
                                   const std::string& label, const char* sourceArrow, const char* targetArrow) {
  body_ += "<edge id=\"" + XmlEscape(id) + "\" source=\"" + XmlEscape(source) + "\" target=\"" + XmlEscape(target) +
           "\">\n  <data key=\"d9\"/>\n  <data key=\"d10\"><y:PolyLineEdge><y:LineStyle color=\"#000000\"/>";
  body_ += "<y:Arrows source=\"" + std::string(sourceArrow) + "\" target=\"" + std::string(targetArrow) + "\"/>";
  if (!label.empty()) body_ += "<y:EdgeLabel>" + XmlEscape(label) + "</y:EdgeLabel>";
  body_ += "</y:PolyLineEdge></data>\n</edge>\n";
  return *this;
}

// Unlike Edge, this writes the label element even when the label is empty.
GraphMlWriter& GraphMlWriter::EdgeWithData(const std::string& id, const std::string& source, const std::string& target,
                                           const std::string& key, const std::string& label, const char* targetArrow) {
  body_ += "<edge id=\"" + XmlEscape(id) + "\" source=\"" + XmlEscape(source) + "\" target=\"" + XmlEscape(target) +
           "\">\n  <data key=\"" + XmlEscape(key) + "\"><y:PolyLineEdge><y:Arrows source=\"none\" target=\"" +
           std::string(targetArrow) + "\"/><y:EdgeLabel>" + XmlEscape(label) +
           "</y:EdgeLabel></y:PolyLineEdge></data>\n</edge>\n";
  return *this;
}

GraphMlWriter& GraphMlWriter::Raw(const std::string& xml) {
  body_ += xml;
  return *this;
}

std::string GraphMlWriter::Text() const {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\" xmlns:y=\"http://www.yworks.com/xml/graphml\">\n"
      "<key for=\"node\" id=\"d5\" attr.name=\"description\" attr.type=\"string\"/>\n"
      "<key for=\"node\" id=\"d6\" yfiles.type=\"nodegraphics\"/>\n"
      "<key for=\"edge\" id=\"d9\" attr.name=\"description\" attr.type=\"string\"/>\n"
      "<key for=\"edge\" id=\"d10\" yfiles.type=\"edgegraphics\"/>\n"
      "<graph edgedefault=\"directed\" id=\"G\">\n";
  out += body_;
  out += "</graph>\n</graphml>\n";
  return out;
}

}  // namespace testkit
