// The easing curves tweens use: t in [0, 1] to progress (elastic overshoots 1).
#pragma once
#include <string>
#include <optional>

namespace eng {

enum class Ease { Linear, OutExpo, OutElastic, OutSine };

float apply_ease(Ease e, float t);
std::optional<Ease> ease_from_name(const std::string& name);
const char* ease_name(Ease e);

}  // namespace eng
