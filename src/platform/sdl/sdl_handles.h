// Owning handles for SDL resources, so every window, texture, font and chunk is freed exactly once.
#pragma once
#include <memory>

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

namespace sdl {

struct Deleter {
  void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
  void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
  void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
  void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
  void operator()(SDL_RWops* p) const { SDL_RWclose(p); }
  void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
  void operator()(Mix_Chunk* p) const { Mix_FreeChunk(p); }
};

using Window = std::unique_ptr<SDL_Window, Deleter>;
using Renderer = std::unique_ptr<SDL_Renderer, Deleter>;
using Texture = std::unique_ptr<SDL_Texture, Deleter>;
using Surface = std::unique_ptr<SDL_Surface, Deleter>;
using RWops = std::unique_ptr<SDL_RWops, Deleter>;
using Font = std::unique_ptr<TTF_Font, Deleter>;
using Chunk = std::unique_ptr<Mix_Chunk, Deleter>;

// Alpha blended and smoothly scaled, whatever the renderer's default.
inline void prepare_texture(SDL_Texture* t) {
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
}

// One SDL subsystem set, shut down when the guard goes.
class SubsystemGuard {
 public:
  explicit SubsystemGuard(Uint32 flags) : flags_(flags), ok_(SDL_InitSubSystem(flags) == 0) {}
  ~SubsystemGuard() {
    if (ok_) SDL_QuitSubSystem(flags_);
  }
  SubsystemGuard(const SubsystemGuard&) = delete;
  SubsystemGuard& operator=(const SubsystemGuard&) = delete;
  bool ok() const { return ok_; }

 private:
  Uint32 flags_;
  bool ok_;
};

// SDL_ttf is reference counted: every guard pairs one TTF_Init with one TTF_Quit.
class TtfGuard {
 public:
  TtfGuard() : ok_(TTF_Init() == 0) {}
  ~TtfGuard() {
    if (ok_) TTF_Quit();
  }
  TtfGuard(const TtfGuard&) = delete;
  TtfGuard& operator=(const TtfGuard&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace sdl
