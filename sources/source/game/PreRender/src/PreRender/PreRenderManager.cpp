/*
 * Owns the icon libraries and answers lookups from the GUI. The constructor registers the instance
 * and a GUI callback; a request then goes through OnImageRequest to Find, or first through the
 * alias map in Get, and the icon found is applied to the widget. Libraries are appended by
 * BuildLibrary, and a search without a library name follows that order, so the earliest built
 * library wins when two hold the same icon name.
 */
#include "PreRender/PreRenderManager.h"

#include <strings.h>

#include "Entities/PreRenderConfig.h"
#include "WickLoader/GUILoader.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "utils/XmlDocument.h"

using kiv::String;

namespace {
PreRenderManager* g_manager = nullptr;
}  // namespace

bool PreRenderManager::AliasLess::operator()(const String& a, const String& b) const {
  // "Gold" and "gold" are therefore one key in the map.
  return strcasecmp(a.CStr(), b.CStr()) < 0;
}

PreRenderManager::PreRenderManager() : LevelManagerBase(0) {
  g_manager = this;
  // The GUI's pre-render references ask the current manager for their images.
  GUILoader::SetPreRenderImageRequest([](const String& name, bool useAlias, TextureWidget* image) {
    // The callback captures no manager and looks up the current one at call time, so a request
    // that arrives after destruction does nothing.
    if (PreRenderManager* manager = Instance()) manager->OnImageRequest(name, useAlias, image);
  });
}

PreRenderManager::~PreRenderManager() {
  // The libraries are destroyed while Instance() can still return this manager.
  libraries.clear();
  // A manager constructed later has already replaced the reference, and it must keep its
  // registration.
  if (g_manager == this) g_manager = nullptr;
}

PreRenderManager* PreRenderManager::Instance() { return g_manager; }

void PreRenderManager::LoadAliases() {
  const std::shared_ptr<pugi::xml_document> document = LoadXmlDocument(String("pre_render"));
  const pugi::xml_node root = document->child("aliases");
  if (!root) return;
  for (pugi::xml_node item = root.child("item"); item; item = item.next_sibling()) {
    // next_sibling() walks through nodes of any name and kind, so comments and text between the
    // items are skipped here.
    if (item.type() != pugi::node_element) continue;
    aliases[String(item.attribute("alias").value())] = String(item.attribute("name").value());
  }
}

PreRenderIcon PreRenderManager::Find(const String& name, const String& libraryName) const {
  if (name.Length() == 0) return emptyIcon;
  if (libraryName.Length() == 0) {
    for (const auto& library : libraries) {
      const PreRenderIcon& icon = library->FindIcon(name);
      if (!icon.IsEmpty()) return icon;
    }
    return emptyIcon;
  }
  const PreRenderLib* library = FindLibrary(libraryName);
  // A named library is searched alone: a miss there does not fall back to the others.
  return library ? library->FindIcon(name) : emptyIcon;
}

PreRenderIcon PreRenderManager::Get(const String& alias, const String& libraryName) const {
  auto found = aliases.find(alias);
  if (found == aliases.end()) return emptyIcon;
  return Find(found->second, libraryName);
}

void PreRenderManager::OnImageRequest(const String& name, bool useAlias, TextureWidget* image) const {
  if (!image) return;
  const PreRenderIcon icon = useAlias ? Get(name, String()) : Find(name, String());
  // A miss is applied as well: the image then receives the empty icon's null texture and keeps its
  // texture corners.
  PreRenderIcon::ApplyToImage(icon, image);
}

std::shared_ptr<TextureWidget> PreRenderManager::CreateIcon(const PreRenderIcon& icon, const String& name,
                                                            const kiv::video::Material& material, std::uint8_t flag) {
  auto image = std::make_shared<TextureWidget>();
  image->material = material;
  image->keepAspectRatio = flag;
  image->SetName(name);
  PreRenderIcon::ApplyToImage(icon, image.get());
  return image;
}

const PreRenderLib* PreRenderManager::FindLibrary(const String& name) const {
  for (const auto& library : libraries) {
    if (library->name == name) return library.get();
  }
  return nullptr;
}

bool PreRenderManager::HasLibrary(const String& name) const { return FindLibrary(name) != nullptr; }

bool PreRenderManager::BuildLibrary(PreRenderConfig& config) {
  if (HasLibrary(config.GetName())) return false;
  // The settings, renderer and render list are read at this moment, so changing them later affects
  // only libraries built afterwards.
  libraries.push_back(std::make_unique<PreRenderLib>(config, settings, renderer, renderList));
  return true;
}

bool PreRenderManager::BuildNext(const std::vector<PreRenderConfig*>& configs) {
  for (PreRenderConfig* config : configs) {
    // Stops after one library so that loading can be spread over calls: with A built and B and C
    // missing, the first call builds B, the second C, and the third returns false. Null entries
    // are skipped.
    if (config && BuildLibrary(*config)) return true;
  }
  return false;
}
