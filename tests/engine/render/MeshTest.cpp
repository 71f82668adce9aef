#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/render/Mesh.h"

namespace sk {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Volume enclosed by the triangles, positive when every face winds with its normal outward.
float SignedVolume(const Mesh& mesh) {
  const auto& v = mesh.Vertices();
  const auto& t = mesh.Triangles();
  double volume = 0.0;
  for (size_t i = 0; i + 2 < t.size(); i += 3) volume += glm::dot(v[t[i]], glm::cross(v[t[i + 1]], v[t[i + 2]]));
  return static_cast<float>(volume / 6.0);
}

struct PrimitiveCase {
  const char* Name;
  std::function<Mesh()> Make;
  size_t Triangles;
  bool Closed;
  float Volume;  // of the closed shape (0 for the plane)
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, TrianglesWindOutwardAndAgreeWithNormals) {
  const PrimitiveCase& c = GetParam();
  Mesh mesh = c.Make();
  EXPECT_EQ(mesh.Validate(), "");
  EXPECT_EQ(mesh.TriangleCount(), c.Triangles);
  ASSERT_EQ(mesh.Normals().size(), mesh.VertexCount());
  ASSERT_EQ(mesh.Uv().size(), mesh.VertexCount());
  const auto& v = mesh.Vertices();
  const auto& n = mesh.Normals();
  const auto& t = mesh.Triangles();
  // The solid's centroid (of its tetrahedra to the origin); the bounds' centre for the plane.
  Vec3 centre = mesh.GetBounds().Center;
  if (c.Closed) {
    Vec3 sum(0.0f);
    float volume = 0.0f;
    for (size_t i = 0; i < t.size(); i += 3) {
      float part = glm::dot(v[t[i]], glm::cross(v[t[i + 1]], v[t[i + 2]]));
      sum += part * (v[t[i]] + v[t[i + 1]] + v[t[i + 2]]) / 4.0f;
      volume += part;
    }
    centre = sum / volume;
  }
  for (size_t i = 0; i < t.size(); i += 3) {
    Vec3 a = v[t[i]], b = v[t[i + 1]], d = v[t[i + 2]];
    Vec3 face = glm::cross(b - a, d - a);
    ASSERT_GT(glm::length(face), 1e-7f) << "triangle " << i / 3 << " has no area";
    Vec3 mid = (a + b + d) / 3.0f;
    // The front (clockwise) side faces away from the middle of the shape...
    if (c.Closed) {
      EXPECT_GT(glm::dot(face, mid - centre), 0.0f) << "triangle " << i / 3 << " faces inward";
    } else {
      EXPECT_GT(face.y, 0.0f) << "plane triangle " << i / 3 << " faces down";
    }
    // ...and the stored normals lean the same way as the winding.
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(glm::length(n[t[i + k]]), 1.0f, 1e-4f);
      EXPECT_GT(glm::dot(n[t[i + k]], face), 0.0f) << "triangle " << i / 3 << " corner " << k;
    }
  }
  if (c.Closed) {
    EXPECT_NEAR(SignedVolume(mesh), c.Volume, c.Volume * 0.03f);
  }
}

const float Pi = std::numbers::pi_v<float>;

INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveTest,
    ::testing::Values(
        PrimitiveCase{"Box", [] { return Mesh::Box(Vec3(1, 2, 3)); }, 12, true, 6.0f},
        PrimitiveCase{"BoxSubdivided", [] { return Mesh::Box(Vec3(2.0f), 3); }, 6 * 9 * 2, true, 8.0f},
        PrimitiveCase{"Cylinder", [] { return Mesh::Cylinder(0.5f, 2.0f, 64); }, 64 * 4, true, Pi * 0.25f * 2.0f},
        PrimitiveCase{"Sphere", [] { return Mesh::Sphere(1.0f, 48, 32); }, 2 * 48 * 31, true, 4.0f / 3.0f * Pi},
        PrimitiveCase{"Wedge", [] { return Mesh::Wedge(Vec3(2, 1, 4)); }, 8, true, 4.0f},
        PrimitiveCase{"Plane", [] { return Mesh::Plane(Vec2(4, 6), 3, 2); }, 12, false, 0.0f}),
    [](const ::testing::TestParamInfo<PrimitiveCase>& info) { return info.param.Name; });

TEST(MeshTest, OpenCylinderHasNoCaps) {
  Mesh open = Mesh::Cylinder(0.5f, 1.0f, 10, false);
  EXPECT_EQ(open.TriangleCount(), 20u);
  for (const auto& n : open.Normals()) EXPECT_NEAR(n.y, 0.0f, 1e-6f);
}

TEST(MeshTest, PrimitiveBoundsMatchTheirSize) {
  ExpectNear(Mesh::Box(Vec3(1, 2, 3)).GetBounds().Size(), Vec3(1, 2, 3));
  ExpectNear(Mesh::Cylinder(0.5f, 2.0f, 16).GetBounds().Size(), Vec3(1, 2, 1), 1e-3f);
  ExpectNear(Mesh::Wedge(Vec3(2, 1, 4)).GetBounds().Size(), Vec3(2, 1, 4));
  ExpectNear(Mesh::Plane(Vec2(4, 6)).GetBounds().Size(), Vec3(4, 0, 6));
  ExpectNear(Mesh::Box(Vec3(1, 2, 3)).GetBounds().Center, Vec3(0.0f));
}

TEST(MeshTest, RecalculateNormalsOfABoxKeepsItsFaceNormals) {
  // The box's faces do not share vertices: each vertex's normal is its face's.
  Mesh box = Mesh::Box(Vec3(1, 2, 3), 2);
  std::vector<Vec3> original = box.Normals();
  box.SetNormals(std::vector<Vec3>(box.VertexCount(), Vec3(0.0f)));
  box.RecalculateNormals();
  ASSERT_EQ(box.Normals().size(), original.size());
  for (size_t i = 0; i < original.size(); ++i) ExpectNear(box.Normals()[i], original[i]);
}

TEST(MeshTest, SharedCornersGetTheAverageOfTheirFaces) {
  // A cube of eight shared corners: every corner normal points diagonally out.
  Mesh cube;
  std::vector<Vec3> corners;
  for (int i = 0; i < 8; ++i) corners.emplace_back(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
  cube.SetVertices(corners);
  Mesh box = Mesh::Box(Vec3(2.0f));
  std::vector<uint32_t> triangles;
  for (uint32_t index : box.Triangles()) {
    Vec3 p = box.Vertices()[index];
    triangles.push_back((p.x > 0 ? 1u : 0u) | (p.y > 0 ? 2u : 0u) | (p.z > 0 ? 4u : 0u));
  }
  cube.SetTriangles(triangles);
  cube.RecalculateNormals();
  for (size_t i = 0; i < 8; ++i) ExpectNear(cube.Normals()[i], glm::normalize(corners[i]), 1e-5f);
}

// Normals asked for are worked out when next read, from the geometry as it is then: a dent
// made after the request is in them, a copy taken in between works them out for itself, and
// normals set or edited after the request take its place.
TEST(MeshTest, RecalculatedNormalsFollowTheGeometryAsItIsWhenRead) {
  const Mesh flat = Mesh::Plane(Vec2(2.0f), 2, 2);  // 3 x 3 shared vertices, all normals up
  auto centreRaised = [](Mesh& m) { m.EditVertices()[4].y = 0.5f; };
  struct Case {
    const char* Then;
    std::function<void(Mesh&)> Change;
    bool Tilted;  // the edge vertex beside the centre leans away from it
    Vec3 First;   // else the normal of vertex 0
  };
  const std::vector<Case> cases = {
      {"nothing", [](Mesh&) {}, false, Vec3(0, 1, 0)},
      {"the centre raised in place", centreRaised, true, Vec3(0, 1, 0)},
      {"the vertices replaced",
       [](Mesh& m) {
         auto v = m.Vertices();
         v[4].y = 0.5f;
         m.SetVertices(v);
       },
       true, Vec3(0, 1, 0)},
      {"normals set", [](Mesh& m) { m.SetNormals(std::vector<Vec3>(m.VertexCount(), Vec3(0, 0, 1))); }, false,
       Vec3(0, 0, 1)},
      {"a normal edited", [](Mesh& m) { m.EditNormals()[0] = Vec3(1, 0, 0); }, false, Vec3(1, 0, 0)},
  };
  for (const Case& c : cases) {
    Mesh mesh = flat;
    mesh.SetNormals(std::vector<Vec3>(mesh.VertexCount(), Vec3(1.0f, 0.0f, 0.0f)));
    const uint64_t before = mesh.Revision();
    mesh.RecalculateNormals();
    EXPECT_NE(mesh.Revision(), before) << c.Then << ": new normals are uploaded";
    Mesh copy = mesh;
    c.Change(mesh);
    ASSERT_EQ(mesh.Normals().size(), flat.VertexCount()) << c.Then;
    if (c.Tilted) {
      EXPECT_LT(mesh.Normals()[1].y, 0.99f) << c.Then;
      EXPECT_GT(mesh.Normals()[1].y, 0.5f) << c.Then;
    } else {
      ExpectNear(mesh.Normals()[0], c.First);
      EXPECT_NEAR(mesh.Normals()[1].y, c.First == Vec3(0, 0, 1) ? 0.0f : 1.0f, 1e-5f) << c.Then;
    }
    // The copy holds the geometry of the request and works its normals out on its own.
    for (size_t i = 0; i < flat.VertexCount(); ++i) ExpectNear(copy.Normals()[i], Vec3(0, 1, 0));
  }
}

TEST(MeshTest, BoundsFollowVertexEditsWhenRecalculated) {
  Mesh mesh = Mesh::Box();
  uint64_t before = mesh.Revision();
  mesh.EditVertices()[0] = Vec3(5, 0, 0);
  EXPECT_NE(mesh.Revision(), before) << "an edit marks the mesh for upload";
  EXPECT_FLOAT_EQ(mesh.GetBounds().Max().x, 0.5f) << "bounds wait for RecalculateBounds";
  mesh.RecalculateBounds();
  EXPECT_FLOAT_EQ(mesh.GetBounds().Max().x, 5.0f);
  mesh.SetVertices({Vec3(-1, -2, -3), Vec3(4, 5, 6)});
  ExpectNear(mesh.GetBounds().Min(), Vec3(-1, -2, -3));
  ExpectNear(mesh.GetBounds().Max(), Vec3(4, 5, 6));
  mesh.Clear();
  ExpectNear(mesh.GetBounds().Size(), Vec3(0.0f));
}

TEST(MeshTest, BoundsTransformAndMerge) {
  Bounds box(Vec3(1, 0, 0), Vec3(2, 4, 6));
  Mat4 turn = glm::rotate(Mat4(1.0f), glm::radians(90.0f), Vec3(0, 1, 0));
  Bounds turned = box.Transformed(glm::translate(Mat4(1.0f), Vec3(0, 10, 0)) * turn);
  ExpectNear(turned.Size(), Vec3(6, 4, 2), 1e-5f);
  ExpectNear(turned.Center, Vec3(0, 10, -1), 1e-5f);
  Bounds merged = box;
  merged.Encapsulate(Bounds(Vec3(10, 0, 0), Vec3(2.0f)));
  ExpectNear(merged.Min(), Vec3(0, -2, -3));
  ExpectNear(merged.Max(), Vec3(11, 2, 3));
  EXPECT_TRUE(merged.Contains(Vec3(5, 0, 0)));
  EXPECT_FALSE(box.Intersects(Bounds(Vec3(5, 0, 0), Vec3(1.0f))));
}

TEST(MeshTest, ValidateNamesWhatIsWrong) {
  Mesh mesh = Mesh::Box();
  mesh.SetColors({Color(1.0f)});
  EXPECT_NE(mesh.Validate().find("colours"), std::string::npos);
  mesh.SetColors({});
  mesh.SetTriangles({0, 1});
  EXPECT_NE(mesh.Validate().find("multiple of 3"), std::string::npos);
  mesh.SetTriangles({0, 1, 24});
  EXPECT_NE(mesh.Validate().find("24"), std::string::npos);
}

TEST(MeshTest, SubMeshesKeepTheirRanges) {
  Mesh mesh = Mesh::Box();
  std::vector<uint32_t> all = mesh.Triangles();
  std::vector<uint32_t> first(all.begin(), all.begin() + 6), rest(all.begin() + 6, all.end());
  mesh.SetSubMeshes({first, rest});
  ASSERT_EQ(mesh.SubMeshCount(), 2);
  EXPECT_EQ(mesh.GetSubMesh(1).IndexStart, 6u);
  EXPECT_EQ(mesh.SubMeshTriangles(1), rest);
  EXPECT_EQ(mesh.Triangles(), all);
}

TEST(MeshTest, CopyDoesNotShareDeviceData) {
  Mesh original = Mesh::Box();
  original.SetDeviceData(std::make_unique<GpuResource>());
  Mesh copy = original;
  EXPECT_NE(original.DeviceData(), nullptr);
  EXPECT_EQ(copy.DeviceData(), nullptr);
  EXPECT_EQ(copy.Vertices(), original.Vertices());
}

// --- OBJ ----------------------------------------------------------------------------------

class ObjTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    auto path = dir_ / name;
    std::ofstream(path) << text;
    return path.string();
  }
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("skidline-obj-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(ObjTest, LoadsATwoMaterialQuadAndMirrorsIntoOurFrame) {
  // A unit quad facing +z in the file's right-handed frame, split over two materials, with
  // no normals given.
  Write("quad.mtl", "newmtl Paint\nKd 1 0 0\nnewmtl Chrome\nKd 0.8 0.8 0.8\n");
  std::string path = Write("quad.obj",
                           "mtllib quad.mtl\n"
                           "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                           "usemtl Paint\nf 1/1 2/2 3/3\n"
                           "usemtl Chrome\nf 1/1 3/3 4/4\n");
  std::string error;
  auto mesh = Mesh::LoadObj(path, error);
  ASSERT_TRUE(mesh) << error;
  EXPECT_EQ(mesh->Name, "quad");
  EXPECT_EQ(mesh->VertexCount(), 4u);
  EXPECT_EQ(mesh->TriangleCount(), 2u);
  EXPECT_EQ(mesh->SubMeshCount(), 2);
  EXPECT_EQ(mesh->GetSubMesh(1).IndexCount, 3u);
  ExpectNear(mesh->GetBounds().Min(), Vec3(-1, 0, 0));
  ExpectNear(mesh->GetBounds().Max(), Vec3(0, 1, 0));
  ASSERT_EQ(mesh->Uv().size(), 4u);
  // Facing +z in the file stays facing +z: the computed normals and the winding agree.
  for (const auto& n : mesh->Normals()) ExpectNear(n, Vec3(0, 0, 1));
  const auto& v = mesh->Vertices();
  const auto& t = mesh->Triangles();
  EXPECT_GT(glm::cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]).z, 0.0f);
}

TEST_F(ObjTest, KeepsGivenNormalsMirrored) {
  std::string path = Write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 0 1\nvn 0.6 0.8 0\nf 1//1 3//1 2//1\n");
  std::string error;
  auto mesh = Mesh::LoadObj(path, error);
  ASSERT_TRUE(mesh) << error;
  ASSERT_EQ(mesh->Normals().size(), 3u);
  ExpectNear(mesh->Normals()[0], Vec3(-0.6f, 0.8f, 0.0f));
}

// A model names its material libraries; one that lies outside the model's folder (climbing
// out, an absolute path, a link) is not opened, and nothing of it reaches the log.
TEST_F(ObjTest, MaterialLibrariesOutsideTheModelsFolderAreNotRead) {
  const std::filesystem::path outside = dir_.parent_path() / (dir_.filename().string() + "-outside.mtl");
  std::ofstream(outside) << "newmtl TopSecret\nKd 1 0 0\n";
  std::filesystem::create_symlink(outside, dir_ / "linked.mtl");
  for (const std::string& library :
       {"../" + outside.filename().string(), outside.string(), std::string("linked.mtl")}) {
    SCOPED_TRACE(library);
    LogCapture capture;
    std::string path = Write("m.obj", "mtllib " + library + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl TopSecret\nf 1 2 3\n");
    std::string error;
    auto mesh = Mesh::LoadObj(path, error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_TRUE(capture.Contains("outside the model's folder"));
    for (const LogLine& line : capture.Lines()) EXPECT_EQ(line.Text.find("Kd 1 0 0"), std::string::npos) << line.Text;
  }
  std::filesystem::remove(outside);
}

// Two reads of one model agree to the bit: vertices, normals, texture coordinates, colours,
// triangles and sub-meshes.
void ExpectSameMesh(const Mesh& a, const Mesh& b) {
  auto bits = [](const auto& values) {
    std::vector<uint32_t> out;
    for (const auto& value : values)
      for (int i = 0; i < value.length(); ++i) out.push_back(std::bit_cast<uint32_t>(value[i]));
    return out;
  };
  EXPECT_EQ(bits(a.Vertices()), bits(b.Vertices()));
  EXPECT_EQ(bits(a.Normals()), bits(b.Normals()));
  EXPECT_EQ(bits(a.Uv()), bits(b.Uv()));
  EXPECT_EQ(bits(a.Colors()), bits(b.Colors()));
  EXPECT_EQ(a.Triangles(), b.Triangles());
  ASSERT_EQ(a.SubMeshCount(), b.SubMeshCount());
  for (int i = 0; i < a.SubMeshCount(); ++i) {
    EXPECT_EQ(a.GetSubMesh(i).IndexStart, b.GetSubMesh(i).IndexStart);
    EXPECT_EQ(a.GetSubMesh(i).IndexCount, b.GetSubMesh(i).IndexCount);
  }
}

// Models of plain triangles are read by a short path of their own; anything it does not take
// (here a statement the general reader passes over, "vp") goes the general way. Both must give the same mesh: for every
// model the game ships and for each kind of line the short path takes.
TEST_F(ObjTest, PlainModelsReadAsTheGeneralReaderReadsThem) {
  auto both = [&](const std::string& name, const std::string& text) {
    SCOPED_TRACE(name);
    std::string error;
    auto plain = Mesh::LoadObj(Write(name + ".obj", text), error);
    ASSERT_TRUE(plain) << error;
    auto general = Mesh::LoadObj(Write(name + "-general.obj", text + "\nvp 0.5 0.5\n"), error);
    ASSERT_TRUE(general) << error;
    ExpectSameMesh(*plain, *general);
  };
  Write("m.mtl", "newmtl A\nKd 1 0 0\nnewmtl B\nnewmtl A\nnewmtl C\n");
  const std::string corners = "v 0 0 0\nv 1.25 0 0\nv 0 1e-1 0\nv -.5 +2.5E+1 1.0000000001\n";
  struct Case {
    const char* Name;
    std::string Text;
  };
  const Case cases[] = {
      {"positions", "mtllib m.mtl\n" + corners + "f 1 2 3\nf 1 3 4\n"},
      {"materials",
       "mtllib m.mtl\n" + corners + "f 1 2 3\nusemtl C\nf 1 3 4\nusemtl Nope\nf 2 3 4\nusemtl A\nf 1 2 4\n"},
      {"all-corners", "mtllib m.mtl\n" + corners +
                          "vt 0 0\nvt 1 0.5\nvn 0 0 1\nvn 0.6 0.8 0\n"
                          "f 1/1 2/2 3/1\nf 1//2 3//1 4//2\nf 1/2/1 2/1/2 4/2/2\n"},
      {"groups-and-endings",
       "mtllib m.mtl\r\n# a comment\r\no Body\r\ng a b\r\ns 1\r\n\r\n" + corners + "usemtl B\r\n\tf  1 2   3 \r\n"},
  };
  for (const Case& c : cases) both(c.Name, c.Text);
  int models = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(AssetPaths::Root())) {
    if (entry.path().extension() != ".obj") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t library = text.find("mtllib ");
    if (library != std::string::npos) {
      const size_t end = text.find_first_of("\r\n", library);
      const std::string mtl = text.substr(library + 7, end - library - 7);
      std::ifstream materials(entry.path().parent_path() / mtl, std::ios::binary);
      Write(mtl, std::string((std::istreambuf_iterator<char>(materials)), std::istreambuf_iterator<char>()));
    }
    both(entry.path().stem().string() + "-" + std::to_string(models++), text);
  }
  EXPECT_GT(models, 0) << "no models under " << AssetPaths::Root();
}

TEST_F(ObjTest, ErrorsNameThePath) {
  struct Case {
    const char* File;
    const char* Text;  // null: the file is not written
  };
  const Case cases[] = {
      {"missing.obj", nullptr},
      {"empty.obj", "# nothing here\n"},
      {"dangling.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n"},
  };
  for (const Case& c : cases) {
    std::string path = c.Text ? Write(c.File, c.Text) : (dir_ / c.File).string();
    std::string error;
    auto mesh = Mesh::LoadObj(path, error);
    EXPECT_FALSE(mesh) << c.File;
    EXPECT_NE(error.find(path), std::string::npos) << c.File << ": " << error;
  }
}

}  // namespace
}  // namespace sk
