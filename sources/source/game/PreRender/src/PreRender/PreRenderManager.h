#pragma once
// The level's pre-rendered icon libraries: built one configuration at a time by the loading step,
// looked up by icon name or by alias (the "pre_render" alias file) and put on GUI images. It is a
// per-level manager (flags 0) that the first level makes and that outlives levels: the level makes
// it only while none exists and deletes it only while the game resets its per-level classes.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "PreRender/PreRenderIcon.h"
#include "PreRender/PreRenderLib.h"
#include "GameLevel/LevelManagerBase.h"
#include "PreRender/PreRenderSettings.h"
#include "core/KivString.h"

class PreRenderConfig;
class PreRenderRenderer;
class RenderList;
class TextureWidget;
namespace kiv::video {
class Material;
}

class PreRenderManager : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(PreRenderManager, "PreRenderManager", LevelManagerBase)
 public:
  // Orders alias names as their equality does: ignoring ASCII case.
  struct AliasLess {
    bool operator()(const kiv::String& a, const kiv::String& b) const;
  };
  using AliasMap = std::map<kiv::String, kiv::String, AliasLess>;

  // The one manager of the level: sets the process-wide reference, which the destructor clears.
  PreRenderManager();
  ~PreRenderManager() override;
  PreRenderManager(const PreRenderManager&) = delete;
  PreRenderManager& operator=(const PreRenderManager&) = delete;
  static PreRenderManager* Instance();

  // Reads the "pre_render" alias file; a later item with the same alias wins. Nothing happens when
  // the file does not load.
  void LoadAliases();
  // The icon of a name in the named library, or over every library in order when libraryName is
  // empty; the empty icon when the name is empty or nothing matches.
  PreRenderIcon Find(const kiv::String& name, const kiv::String& libraryName) const;
  // Find for the icon name an alias stands for; the empty icon for a name that is not an alias.
  PreRenderIcon Get(const kiv::String& alias, const kiv::String& libraryName) const;
  // Puts the icon of a name (or alias) on an image; nothing without an image.
  void OnImageRequest(const kiv::String& name, bool useAlias, TextureWidget* image) const;
  // A new image named name that shows the icon (its page texture and cell; nothing for the empty
  // icon), drawn with a copy of the material; flag 1 keeps the icon's aspect ratio.
  static std::shared_ptr<TextureWidget> CreateIcon(const PreRenderIcon& icon, const kiv::String& name,
                                                   const kiv::video::Material& material, std::uint8_t flag);

  // The library of that name, or null.
  const PreRenderLib* FindLibrary(const kiv::String& name) const;
  bool HasLibrary(const kiv::String& name) const;
  // Builds and appends the library of a configuration unless a library of its name exists;
  // answers whether one was built.
  bool BuildLibrary(PreRenderConfig& config);
  // Builds the library of the first configuration, in order, that has none yet and appends it;
  // false when every configuration has its library.
  bool BuildNext(const std::vector<PreRenderConfig*>& configs);

  std::vector<std::unique_ptr<PreRenderLib>> libraries;
  PreRenderIcon emptyIcon;
  AliasMap aliases;
  bool allBuilt = false;
  // How libraries are built: the switches, the renderer of their pages (none: laid out only) and
  // the render list that receives their lights (the process-wide one when null).
  PreRenderSettings settings;
  PreRenderRenderer* renderer = nullptr;
  RenderList* renderList = nullptr;
};
