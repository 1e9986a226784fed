// The online client's modules (a header and its source file are one module) include each other
// without a cycle: a lower part reaches a higher one only through what it is handed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Graph = std::map<std::string, std::set<std::string>>;

// Module name ("services/Keld") to the modules its files include.
Graph ReadGraph(const fs::path& root) {
  Graph graph;
  const std::string prefix = "#include \"online-client/";
  for (const char* folder : {"core", "services", "storage", "identity"}) {
    for (const auto& file : fs::recursive_directory_iterator(root / folder)) {
      const fs::path path = file.path();
      if (path.extension() != ".h" && path.extension() != ".cpp") continue;
      const std::string module = fs::relative(path, root).replace_extension().generic_string();
      std::set<std::string>& edges = graph[module];
      std::ifstream in(path);
      std::string line;
      while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        const std::size_t end = line.find(".h\"", prefix.size());
        if (end == std::string::npos) continue;
        const std::string included = line.substr(prefix.size(), end - prefix.size());
        if (included != module) edges.insert(included);
      }
    }
  }
  return graph;
}

// Walks the modules from the one given; true with the first cycle met as "a -> b -> a".
bool FindCycle(const Graph& graph, const std::string& module, std::map<std::string, int>& state,
               std::vector<std::string>& path, std::string& cycle) {
  state[module] = 1;
  path.push_back(module);
  const auto found = graph.find(module);
  if (found != graph.end()) {
    for (const std::string& next : found->second) {
      if (state[next] == 1) {
        for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) cycle += *it + " -> ";
        cycle += next;
        return true;
      }
      if (state[next] == 0 && FindCycle(graph, next, state, path, cycle)) return true;
    }
  }
  path.pop_back();
  state[module] = 2;
  return false;
}

TEST(OnlineClientModules, IncludeEachOtherWithoutACycle) {
  const Graph graph = ReadGraph(ONLINE_CLIENT_SOURCE_DIR);
  ASSERT_GT(graph.size(), 40u);
  ASSERT_TRUE(graph.count("services/NyraServiceFrontEnd"));
  std::map<std::string, int> state;
  for (const auto& [module, edges] : graph) {
    if (state[module] != 0) continue;
    std::vector<std::string> path;
    std::string cycle;
    if (FindCycle(graph, module, state, path, cycle)) {
      ADD_FAILURE() << "include cycle: " << cycle;
      break;
    }
  }
}

}  // namespace
