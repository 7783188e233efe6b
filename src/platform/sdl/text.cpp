#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace sdl {

namespace {

#ifndef BW_FONT_FILE
#define BW_FONT_FILE "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"
#endif
#ifndef BW_FALLBACK_FONT_FILE
#define BW_FALLBACK_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

// Debian ships Comic Neue as OpenType; the second entry finds it when the build points elsewhere.
const char* const kFontCandidates[] = {BW_FONT_FILE, "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
                                       BW_FALLBACK_FONT_FILE};

bool readable(const std::string& path) { return std::ifstream(path).good(); }

// Font sizes on a ladder of about 12 % steps: a text that grows in a scale tween reuses a few
// textures instead of making one per frame.
int ladder_size(float pixel_height, float& scale) {
  const float step = std::round(std::log2(std::max(pixel_height, 1.0f)) * 6.0f);
  const int size = std::max(1, static_cast<int>(std::lround(std::exp2(step / 6.0f))));
  scale = pixel_height / static_cast<float>(size);
  return size;
}

// Next code point of UTF-8 text (bad bytes read as themselves).
Uint32 next_code_point(const std::string& s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  Uint32 cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
  ++i;
  while (extra-- > 0 && i < s.size() && (byte(i) & 0xC0) == 0x80) cp = (cp << 6) | (byte(i++) & 0x3F);
  return cp;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
  for (const char* f : kFontCandidates)
    if (readable(f) && std::find(font_files_.begin(), font_files_.end(), f) == font_files_.end())
      font_files_.emplace_back(f);
  if (font_files_.empty()) std::fprintf(stderr, "busworkshop: no font found; texts are not drawn\n");
}

TTF_Font* TextCache::font(size_t file, int pixel_size) {
  if (!ttf_) ttf_.emplace();
  if (!ttf_->ok()) return nullptr;
  auto& slot = fonts_[{file, pixel_size}];
  if (!slot) {
    slot.reset(TTF_OpenFont(font_files_[file].c_str(), pixel_size));
    if (slot) TTF_SetFontWrappedAlign(slot.get(), TTF_WRAPPED_ALIGN_CENTER);
  }
  return slot.get();
}

// The preferred font unless it lacks a letter of the text that the fallback may have.
size_t TextCache::font_for(const std::string& text, int pixel_size) {
  TTF_Font* first = font(0, pixel_size);
  if (!first) return font_files_.size() > 1 ? 1 : 0;
  for (size_t i = 0; i < text.size();) {
    const Uint32 cp = next_code_point(text, i);
    if (cp > ' ' && !TTF_GlyphIsProvided32(first, cp)) return font_files_.size() - 1;
  }
  return 0;
}

TextTexture TextCache::get(const std::string& text, float pixel_height, int wrap_px) {
  if (font_files_.empty() || text.empty() || pixel_height < 1) return {};
  float scale = 1;
  const int size = ladder_size(pixel_height, scale);
  // Wrapping happens at the rasterised size, so the wrap width is scaled the same way.
  const int wrap = wrap_px > 0 ? std::max(1, static_cast<int>(std::lround(wrap_px / scale))) : 0;
  std::string key = std::to_string(size) + ':' + std::to_string(wrap) + ':' + text;
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.used = true;
    return it->second.info;
  }

  Entry entry;
  const size_t file = font_for(text, size);
  if (TTF_Font* f = font(file, size)) {
    const SDL_Color white{255, 255, 255, 255};
    Surface surface(wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrap))
                             : TTF_RenderUTF8_Blended(f, text.c_str(), white));
    if (surface) {
      entry.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
      if (entry.texture) {
        prepare_texture(entry.texture.get());
        entry.info = {entry.texture.get(), surface->w, surface->h, TTF_FontHeight(f), scale};
      }
    }
  }
  const TextTexture info = entry.info;
  entries_.insert_or_assign(std::move(key), std::move(entry));
  return info;
}

void TextCache::end_frame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.used) {
      it = entries_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

void TextCache::clear() {
  entries_.clear();
  fonts_.clear();
}

}  // namespace sdl
