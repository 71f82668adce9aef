// The terrain drawn from its height field, coloured by its painted layers.
#include "RenderComponentTestSupport.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/scene/Terrain.h"
#include "engine/scene/Transform.h"

namespace sk {
namespace {

class TerrainRendererTest : public test::NullRenderTest {
 protected:
  // A 40 m × 40 m terrain at (10, 0, 20), 5×5 heights rising along x, painted grass on the
  // left (x < 20 m) and dirt on the right.
  TerrainRendererTest() {
    GameObject* object = GameObject::Create("Terrain");
    object->GetTransform().SetPosition(Vec3(10, 0, 20));
    terrain = object->AddComponent<Terrain>();
    terrain->Size = Vec3(40, 8, 40);
    terrain->HeightmapResolution = 5;
    terrain->AlphamapResolution = 4;
    terrain->LayerNames = {"Grass", "Dirt"};
    terrain->Allocate();
    for (int z = 0; z < 5; ++z)
      for (int x = 0; x < 5; ++x) terrain->SetHeightSample(x, z, static_cast<float>(x) / 4.0f);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        terrain->SetAlphamapWeight(i, j, 0, i < 2 ? 1.0f : 0.0f);
        terrain->SetAlphamapWeight(i, j, 1, i < 2 ? 0.0f : 1.0f);
      }
    renderer = object->AddComponent<TerrainRenderer>();
    renderer->LayerColors = {Grass, Dirt};
  }

  const Color Grass{0.2f, 0.8f, 0.2f, 1.0f};
  const Color Dirt{0.6f, 0.4f, 0.2f, 1.0f};
  Terrain* terrain = nullptr;
  TerrainRenderer* renderer = nullptr;
};

TEST_F(TerrainRendererTest, MeshFollowsTheHeightsAndBlendsTheLayers) {
  ASSERT_TRUE(renderer->UpdateMesh());
  const Mesh& mesh = renderer->TerrainMesh();
  ASSERT_EQ(mesh.VertexCount(), 25u);
  EXPECT_EQ(mesh.TriangleCount(), 4u * 4u * 2u);
  EXPECT_TRUE(mesh.Validate().empty()) << mesh.Validate();
  // Vertex (x, z) at the grid point, Size.y × height above the corner (in the terrain's space).
  EXPECT_EQ(mesh.Vertices()[0], Vec3(0, 0, 0));
  EXPECT_EQ(mesh.Vertices()[4], Vec3(40, 8, 0));
  EXPECT_EQ(mesh.Vertices()[2 * 5 + 2], Vec3(20, 4, 20));
  // Faces point up, and the surface leans as the heights rise.
  Vec3 normal = mesh.Normals()[2 * 5 + 2];
  EXPECT_GT(normal.y, 0.9f);
  EXPECT_LT(normal.x, 0.0f);
  // Pure layer colours at the far edges, a blend across the paint's border.
  EXPECT_EQ(mesh.Colors()[0], Grass);
  EXPECT_EQ(mesh.Colors()[4], Dirt);
  Color middle = mesh.Colors()[2];
  EXPECT_NEAR(middle.x, (Grass.x + Dirt.x) * 0.5f, 1e-4f);
  EXPECT_NEAR(middle.y, (Grass.y + Dirt.y) * 0.5f, 1e-4f);
  // The drawn surface is the collider's: the same height between the grid points.
  const Vec3 world(10 + 13.0f, 0, 20 + 27.0f);
  EXPECT_NEAR(terrain->SampleHeight(world), 13.0f / 40.0f * 8.0f, 1e-4f);
}

TEST_F(TerrainRendererTest, RebuildsWhenTheTerrainChangesAndIsSeenByTheCamera) {
  MakeCamera("Eye", Vec3(30, 20, -10), Vec3(0, -0.5f, 1));
  Frame();
  EXPECT_TRUE(renderer->IsVisible());
  EXPECT_EQ(renderer->Bounds().Min(), Vec3(10, 0, 20));
  uint64_t revision = renderer->TerrainMesh().Revision();
  Frame();
  EXPECT_EQ(renderer->TerrainMesh().Revision(), revision) << "an unchanged terrain is not rebuilt";
  terrain->SetHeightSample(0, 0, 1.0f);
  Frame();
  EXPECT_EQ(renderer->TerrainMesh().Vertices()[0].y, 8.0f);
  // Painting does not change the version: Refresh takes it in.
  terrain->SetAlphamapWeight(0, 0, 0, 0.0f);
  terrain->SetAlphamapWeight(0, 0, 1, 1.0f);
  renderer->Refresh();
  Frame();
  EXPECT_EQ(renderer->TerrainMesh().Colors()[0], Dirt);
}

}  // namespace
}  // namespace sk
