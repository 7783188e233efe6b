// Interface text: SDL_ttf textures in the game's rounded font, cached while they are shown.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sdl_handles.h"

namespace sdl {

struct TextTexture {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;          // texture size in pixels
  int first_line_h = 0;      // height of the first line, to centre it on the item's point
  float scale = 1;           // draw at this scale to reach the asked letter height
};

class TextCache {
 public:
  explicit TextCache(SDL_Renderer* renderer);
  // White text (tinted when drawn) with letters `pixel_height` high, wrapped at wrap_px if > 0.
  TextTexture get(const std::string& text, float pixel_height, int wrap_px);
  // Forgets texts not asked for since the last call: changing texts do not pile up.
  void end_frame();
  void clear();

 private:
  struct Entry {
    Texture texture;
    TextTexture info;
    bool used = true;
  };
  TTF_Font* font(size_t file, int pixel_size);
  size_t font_for(const std::string& text, int pixel_size);

  SDL_Renderer* renderer_;
  std::vector<std::string> font_files_;  // preferred first
  std::optional<TtfGuard> ttf_;  // started with the first text: most frames have none
  std::map<std::pair<size_t, int>, Font> fonts_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace sdl
