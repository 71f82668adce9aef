#pragma once
// One mesh (or one sub-mesh of it) drawn with one material at one place this frame. The
// pointed-to mesh, material and block must stay alive until EndFrame.
#include "engine/core/Types.h"

namespace sk {

class Mesh;
class Material;
class MaterialPropertyBlock;

struct DrawItem {
  const Mesh* MeshData = nullptr;
  int SubMesh = -1;                                   // -1: every triangle of the mesh
  const Material* MaterialData = nullptr;             // none: the magenta placeholder
  const MaterialPropertyBlock* Properties = nullptr;  // per-draw overrides, optional
  Mat4 World{1.0f};                                   // local-to-world matrix
  bool CastShadows = true;
  bool ReceiveShadows = true;
  int Layer = 0;  // 0..31, tested against the camera's culling mask
};

}  // namespace sk
