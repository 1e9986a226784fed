#pragma once
// KobScene: the root of an editable scene tree, read from and written as a model file.
//
// Reading builds the tree from the file's flat lists: every node record becomes a node, a mesh
// record turns the node it names into a mesh node (its levels of detail generated as it is read),
// cameras follow, and the first node named "<root>" becomes the scene itself; nodes are then linked
// to their parents by index. Writing lists the nodes in pre-order with the children sorted by name,
// writes every node record, then the mesh records, the cameras and the scene's text pairs.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Kob/KobNode.h"
#include "core/KivString.h"

class KobScene : public KobNode {
  DECLARE_TYPE_IDENTITY(KobScene, "KobScene", KobNode)
 public:
  static constexpr const char* kRootName = "<root>";
  // The most nodes below the root a file holds: parent indices are 16-bit signed in it.
  static constexpr std::size_t kMaxNodes = 0x7FFF;

  KobScene();

  std::map<std::string, std::string> sceneProperties;  // byte-wise key order
  std::uint32_t sceneTag = 0xFFFFFFFFu;

  // Reads the scene of that name through the stream registry. False when there is no such stream,
  // and when the file's parent links form a cycle (logged); a file that ends early leaves what it
  // did not hold at the defaults (logged).
  bool Load(const kiv::String& sceneName);
  // Reads the scene file from the stream's position. False as Load.
  bool Parse(kiv::IStream& stream);
  // Writes the scene file. False when a record does not fit the file's fields (logged).
  bool Write(kiv::IWritableStream& stream, const KobWriteOptions& options);

  // Also resets sceneTag and sceneProperties.
  void Clear() override;
  // Scenes do not merge: other is dropped and the answer is null.
  KobNode* Merge(std::unique_ptr<KobNode> other, const float offsetScale[3]) override;
  // Parses the scene file; always answers -1. Failures are marked on the reader.
  std::int16_t Read(kiv::scene::CheckedReader& in) override;
  // The scene's own node record.
  bool Write(kiv::IWritableStream& stream, const KobWriteContext& context) const override;

 protected:
  std::unique_ptr<KobNode> NewEmpty() const override;
  void CopyFields(const KobNode& other) override;

 private:
  bool Build(kiv::scene::CheckedReader& in);
};
