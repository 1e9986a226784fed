#pragma once
// GUIManager: the process-wide owner of the GUI. It holds the scales that turn layout units into
// pixels, the visible rectangle, the materials widgets draw with and the root widgets. Each frame
// the game hands it the queued touches one by one, then lets it update and draw the roots.
//
// Touches: per touch id it keeps the last event (to fill in the positions of the other phases and
// the movement) and the widget that captured the touch. A captured touch goes straight to its
// capturer; the others go to the last root, whose containers pass them down. A capture ends with
// the touch's Up or Cancel, when the widget releases it (the event then goes through the tree with
// that widget skipped), when another touch is captured exclusively, with CancelAllPointers, or when
// the capturer is destroyed (noticed at the touch's next event).
//
// One manager exists at a time: the constructor publishes it as Instance, the destructor clears it.
// Everything runs on the game thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "WickLoader/GUILoader.h"
#include "WickLoader/PointerEvent.h"
#include "WickLoader/SpriteDesc.h"
#include "WickLoader/TextStyle.h"
#include "WickLoader/Vec2.h"
#include "text/Locale.h"
#include "video/technique/Material.h"

namespace kiv::video {
class Painter;
}

class Widget;

class GUIManager {
 public:
  static constexpr float kDefaultPixelScale = 4.0f;
  // The size every layout is authored for: a 16:9 screen of 160 x 90 layout units (points). A
  // display gets the largest scale at which that whole size fits (FitToDisplay): a 16:9 window
  // shows exactly it, a 4:3 one (or any taller one) the same width with more height, a wider one
  // the same height with more width, so that a layout made for the reference fills every window
  // from 640 x 360 to 1920 x 1080 at the same proportions.
  static constexpr float kReferenceWidth = 160.0f;
  static constexpr float kReferenceHeight = 90.0f;
  // The painter's vertex mode of untextured colour quads.
  static constexpr std::uint8_t kColourQuadMode = 2;
  // The veil over every root but the last: black at alpha 191 (75 %).
  static constexpr std::uint32_t kRootVeilColour = 0xBF000000u;

  // A rectangle of layout space: x0, y0 (top left) to x1, y1.
  struct Rect {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  };

  // The widget holding a captured touch, with the event that began the capture.
  struct CaptureEntry {
    PointerEvent event;
    std::weak_ptr<Widget> widget;
    std::uint8_t exclusive = 0;
  };

  GUIManager();
  ~GUIManager();
  GUIManager(const GUIManager&) = delete;
  GUIManager& operator=(const GUIManager&) = delete;

  // The live manager, or null.
  static GUIManager* Instance();
  // The current locale, normalised (unset while no localization manager exists).
  static kiv::Locale CurrentLocale();
  // Whether the current language is written right to left (Arabic): layouts that ask for it
  // mirror.
  static bool IsRightToLeftLanguage();

  // The root list becomes exactly this one widget (a null root is kept and skipped).
  void SetRoot(std::shared_ptr<Widget> root);
  // Puts a root over the others: it alone receives touches, and those below are veiled.
  void AddRoot(std::shared_ptr<Widget> root);
  // Updates every root in order.
  void Update(std::uint32_t ms);
  // Draws every root in order; each root but the last is veiled before the next is drawn.
  void Render(kiv::video::Painter& painter, std::uint32_t ms);
  // One touch event, as the game's input observer built it (id, phase and that phase's position).
  void HandlePointerEvent(const PointerEvent& event);
  // Sends Cancel to every capturer in ascending touch id and ends every capture; the touches'
  // last events stay.
  void CancelAllPointers();
  // The pixels per layout unit at which the reference size just fits a display of this many
  // pixels: min(width / kReferenceWidth, height / kReferenceHeight); the default scale for a
  // display without a size.
  static float ScaleForDisplay(float width, float height);
  // The pixel scale, screen size and visible rectangle for a display of this many pixels (the scene
  // size is the display size over the scale); answers whether any of them changed.
  bool FitToDisplay(float width, float height);
  // The default text style becomes a copy of the style (its kept font included).
  void SetDefaultStyles(const TextStyle& style);

  // A filled rectangle between two corners in pixels, in one colour (0xAARRGGBB), drawn with the
  // primitive material.
  void FillColourRect(kiv::video::Painter& painter, Vec2 p0, Vec2 p1, std::uint32_t colour) const;

  // Draws a description into a rectangle given in layout units (position and size times
  // pixelScale); its pivot factor becomes 1. Nothing without a bank.
  void DrawSprite(kiv::video::Painter& painter, SpriteDesc& description, Vec2 position, Vec2 size) const;
  // Fits the description's current frame into a rectangle in pixels and draws it: the movie's own
  // rectangle (or else the frame's bounds) is stretched to the size on each axis. A source
  // rectangle of zero width or height draws nothing.
  static void RenderSpriteFrame(SpriteDesc& description, kiv::video::Painter& painter, Vec2 position, Vec2 size);

  // The last event of each touch that is down, and the captures, by touch id.
  const std::map<std::uint32_t, PointerEvent>& Tracks() const { return tracks_; }
  const std::map<std::uint32_t, CaptureEntry>& Captures() const { return captures_; }

  // Told of each touch event that no widget holds once the tree has seen it (also while there is
  // no root); an exclusive capture of another touch holds every event. The game's HUD turns such
  // touches into the player's action. Empty: they go nowhere.
  std::function<void(const PointerEvent& event)> unclaimedTouch;

  // The Wick loader: sprite banks and widget files.
  GUILoader loader;
  // Pixels per layout unit: on a phone the screen's content scale; on this host chosen from the
  // window (FitToDisplay).
  float pixelScale = kDefaultPixelScale;
  // Multiplier of font heights.
  float uiScale = 1.0f;
  // Screen size in layout units.
  Vec2 screenSize{1.0f, 1.0f};
  // The area of layout space on screen; widgets outside it are not drawn.
  Rect visibleRect;
  // Labels and text areas mirror their horizontal alignment when set.
  std::uint8_t rightToLeft = 0;
  // The style of widgets whose own style names no font.
  TextStyle defaultTextStyle;
  // Untextured colour drawing (debug rectangles, veils): technique "_primitive".
  kiv::video::Material primitiveMaterial;
  // Textured sprites: "_default2d"; with a colour: "_default2d_customcolor"; label text: "_cl_text".
  kiv::video::Material default2dMaterial;
  kiv::video::Material default2dColorMaterial;
  kiv::video::Material textMaterial;

 private:
  void Dispatch(PointerEvent event);
  void ReportUnclaimed(const PointerEvent& event) const;
  // Cancel to the widget of an ended capture (when it still exists).
  static void SendCancel(const CaptureEntry& entry);

  std::vector<std::shared_ptr<Widget>> roots_;
  std::map<std::uint32_t, PointerEvent> tracks_;
  std::map<std::uint32_t, CaptureEntry> captures_;
};
