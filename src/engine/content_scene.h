// A scene file as read and checked: what Content keeps of it until a scene is built. Only the
// content's own files include this.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "object.h"

namespace eng {

struct ComponentDesc {
  std::string type;
  nlohmann::json fields = nlohmann::json::object();
  bool enabled = true;
  std::map<std::string, std::string> from_settings;  // field -> the setting ("${ads.BannerId}") it took
};

struct ObjectDesc {
  std::string file;  // the scene or prefab file it comes from, for errors
  std::string name;
  Vec3 position;
  float rotation = 0;
  Vec3 scale{1, 1, 1};
  bool active = true;
  std::optional<Sprite> sprite;
  std::optional<Animation> animation;
  std::optional<Area> hit, contact;
  std::optional<Button> button;
  std::optional<SoundSource> sound;
  std::optional<ParticleSystem> particles;
  std::optional<Text> text;
  std::optional<Image> image;
  std::vector<ComponentDesc> components;
  std::vector<ObjectDesc> children;
};

struct SceneDesc {
  std::string file;
  std::string controller;
  std::vector<ObjectDesc> objects;
  std::map<std::string, std::vector<Vec2>> paths;
};

}  // namespace eng
