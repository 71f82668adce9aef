#pragma once
// Vector types of the whole engine. y is up, z forward, x right; angles at every public
// interface are in degrees.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sk {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // unit quaternion, constructed as Quat(w, x, y, z)
using Mat4 = glm::mat4;
using Color = glm::vec4;  // linear RGBA, 0..1

}  // namespace sk
