// Screenshots without a window: the frame drawer on SDL's software renderer, saved as PNG.
#pragma once
#include <memory>
#include <string>

#include "app/app.h"
#include "frame.h"

namespace sdl {

class SoftwareFrameRenderer : public app::FrameRenderer {
 public:
  // Uses the catalogue it is given, or reads its own from the content folder when first needed
  // (the headless runner makes its game where this renderer cannot see it).
  explicit SoftwareFrameRenderer(std::string content_root, const eng::SpriteCatalog* catalog = nullptr);
  ~SoftwareFrameRenderer() override;
  // The game's own catalogue, once the game exists (before the first screenshot).
  void use_catalog(const eng::SpriteCatalog& catalog) {
    if (!library_) catalog_ = &catalog;
  }
  bool save_png(const std::vector<eng::DrawItem>& items, const eng::Camera& camera,
                const std::string& file) override;
  std::string cannot_draw(const std::string& svg) override;
  std::string last_failure() const override { return last_failure_; }

 private:
  bool ensure_canvas(int w, int h);
  std::string root_;
  const eng::SpriteCatalog* catalog_;
  std::unique_ptr<eng::SpriteCatalog> own_catalog_;
  std::unique_ptr<SvgLibrary> library_;
  Surface canvas_;
  Renderer renderer_;
  std::unique_ptr<FrameDrawer> drawer_;
  std::string last_failure_;
};

// Reads the sprite catalogue the way the game's content does: sprites.json, then every part
// file in sprites/.
std::unique_ptr<eng::SpriteCatalog> load_sprite_catalog(const std::string& content_root);

}  // namespace sdl
