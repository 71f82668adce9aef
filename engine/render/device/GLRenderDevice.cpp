/*
 * Draws one queued frame with OpenGL into an offscreen framebuffer, then copies it to the window.
 * Render runs the passes in a fixed order: shadow map, clear or sky, opaque meshes, transparent
 * meshes, particles and ribbons, debug lines, UI. Meshes and textures are uploaded on first use
 * and again when their revision moves, and the GL names of dead ones wait in a shared queue until
 * the next frame starts. Particles, ribbons, lines and UI share one CPU vertex list, so each pass
 * must empty it before the next one fills it. Drawing needs the device's context to be current.
 */
#include "engine/render/device/GLRenderDevice.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <optional>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/render/device/Shader.h"
#include "engine/render/device/ShaderSources.h"
#include "engine/render/device/Window.h"

namespace sk {

namespace {

// Gives each device in the process its own number. Cached meshes and textures store it, so a copy
// made by another device is recognised and replaced, even if that device is gone and its memory
// reused.
std::atomic<uint64_t> NextDeviceId{1};

// GL names whose CPU objects died; deleted at the start of the next frame, when the
// device's context is current. Outlived by nothing: resources hold it weakly.
struct DeletionQueue {
  std::vector<GLuint> Buffers;
  std::vector<GLuint> VertexArrays;
  std::vector<GLuint> Textures;
};

// The destructor makes no GL call, because a mesh can die while another context is current. It
// hands its names to the queue, and when the device is already gone the lock fails and nothing is
// queued.
struct GlMesh : GpuResource {
  GLuint VertexArray = 0;
  GLuint VertexBuffer = 0;
  GLuint IndexBuffer = 0;
  bool Drawable = false;  // false when the mesh failed validation at this revision
  std::weak_ptr<DeletionQueue> Queue;
  ~GlMesh() override {
    if (auto queue = Queue.lock()) {
      if (VertexArray) queue->VertexArrays.push_back(VertexArray);
      if (VertexBuffer) queue->Buffers.push_back(VertexBuffer);
      if (IndexBuffer) queue->Buffers.push_back(IndexBuffer);
    }
  }
};

// Filter and Wrap record the sampler state last set on the GL texture, so a change of either on
// the CPU texture is noticed although it does not move the revision.
struct GlTexture : GpuResource {
  GLuint Name = 0;
  TextureFilter Filter = TextureFilter::Trilinear;
  TextureWrap Wrap = TextureWrap::Repeat;
  std::weak_ptr<DeletionQueue> Queue;
  ~GlTexture() override {
    if (auto queue = Queue.lock(); queue && Name) queue->Textures.push_back(Name);
  }
};

// Vertex of the unlit stream (particles, ribbons, UI).
struct StreamVertex {
  Vec3 Position;
  Vec2 Uv;
  Color Tint;
};

// A run of stream vertices drawn with one texture and blend.
struct StreamRange {
  GLint First = 0;
  GLsizei Count = 0;
  const Texture* RangeTexture = nullptr;
  BlendMode Blend = BlendMode::Alpha;
  Vec4 Clip{0.0f};
};

// This and the setters below skip negative locations, GL's answer for a uniform the program lacks,
// so callers can set uniforms without asking which ones a shader kept.
void SetMat4(GLint location, const Mat4& m) {
  if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}
void SetVec3(GLint location, Vec3 v) {
  if (location >= 0) glUniform3f(location, v.x, v.y, v.z);
}
void SetVec4(GLint location, Vec4 v) {
  if (location >= 0) glUniform4f(location, v.x, v.y, v.z, v.w);
}
void SetFloat(GLint location, float v) {
  if (location >= 0) glUniform1f(location, v);
}
void SetInt(GLint location, int v) {
  if (location >= 0) glUniform1i(location, v);
}

Texture MakeDotTexture() {
  // A soft round dot: the default particle.
  const int size = 32;
  std::vector<uint8_t> pixels(static_cast<size_t>(size * size * 4), 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Pixel centres map to -1..1: x = 0 gives -0.96875 and x = 16 gives 0.03125.
      float dx = (static_cast<float>(x) + 0.5f) / size * 2.0f - 1.0f;
      float dy = (static_cast<float>(y) + 0.5f) / size * 2.0f - 1.0f;
      // Alpha is squared for a softer edge: halfway out, a = 0.5 is stored as 63. Corners lie
      // further than 1 from the centre and clamp to 0.
      float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      pixels[static_cast<size_t>((y * size + x) * 4 + 3)] = static_cast<uint8_t>(a * a * 255.0f);
    }
  Texture texture = Texture::FromPixels(size, size, std::move(pixels));
  texture.Name = "ParticleDot";
  texture.Filter = TextureFilter::Bilinear;
  texture.Wrap = TextureWrap::Clamp;
  return texture;
}

}  // namespace

struct GLRenderDevice::Impl {
  Window* Target = nullptr;
  uint64_t DeviceId = NextDeviceId++;
  std::string Description;
  std::shared_ptr<DeletionQueue> Deletions = std::make_shared<DeletionQueue>();

  // Filled by Create, which gives up when one fails to compile, so the passes dereference them
  // unchecked.
  std::optional<Shader> Lit, Depth, Sky, Unlit;

  // Framebuffers: Render is drawn into (multisampled or not), Resolve holds the finished frame.
  GLuint RenderFbo = 0, RenderColor = 0, RenderDepth = 0;
  // With one sample ResolveFbo is the same name as RenderFbo and ResolveColor stays 0.
  GLuint ResolveFbo = 0, ResolveColor = 0;
  int FbWidth = 0, FbHeight = 0, FbSamples = 0;
  int MaxSamples = 1;
  // True once a frame was drawn into the current framebuffers; remaking them resets it.
  bool HasFrame = false;

  GLuint ShadowFbo = 0, ShadowTexture = 0;
  int ShadowSize = 0;

  // Has no attributes. The sky's triangle is drawn with it, as core GL refuses draws without a
  // bound vertex array.
  GLuint EmptyVertexArray = 0;
  GLuint StreamVertexArray = 0, StreamBuffer = 0;
  size_t StreamCapacity = 0;

  // Bound by BindTexture when a draw names no texture; particles without one get Dot instead.
  Texture White = Texture::SolidColor(Color(1.0f));
  Texture Dot = MakeDotTexture();
  Material Placeholder = Material::MissingPlaceholder();
  // Vertices and ranges of the pass being built, kept between frames so their memory is reused.
  std::vector<StreamVertex> Stream;
  std::vector<StreamRange> Ranges;

  // Needs the context current: Create and ~GLRenderDevice both make it so. GL ignores the name 0
  // in these deletions, so a device that failed halfway through Create is torn down the same way.
  ~Impl() {
    FlushDeletions();
    GLuint buffers[] = {StreamBuffer};
    glDeleteBuffers(1, buffers);
    GLuint arrays[] = {EmptyVertexArray, StreamVertexArray};
    glDeleteVertexArrays(2, arrays);
    DeleteFramebuffers();
    if (ShadowFbo) glDeleteFramebuffers(1, &ShadowFbo);
    if (ShadowTexture) glDeleteTextures(1, &ShadowTexture);
  }

  void FlushDeletions() {
    DeletionQueue& q = *Deletions;
    if (!q.Buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(q.Buffers.size()), q.Buffers.data());
    if (!q.VertexArrays.empty())
      glDeleteVertexArrays(static_cast<GLsizei>(q.VertexArrays.size()), q.VertexArrays.data());
    if (!q.Textures.empty()) glDeleteTextures(static_cast<GLsizei>(q.Textures.size()), q.Textures.data());
    // Forget the names, or the next flush would delete them again after GL may have handed them
    // out anew.
    q = DeletionQueue{};
  }

  void DeleteFramebuffers() {
    if (RenderFbo) glDeleteFramebuffers(1, &RenderFbo);
    if (ResolveFbo && ResolveFbo != RenderFbo) glDeleteFramebuffers(1, &ResolveFbo);
    if (RenderColor) glDeleteRenderbuffers(1, &RenderColor);
    if (RenderDepth) glDeleteRenderbuffers(1, &RenderDepth);
    if (ResolveColor) glDeleteRenderbuffers(1, &ResolveColor);
    RenderFbo = ResolveFbo = RenderColor = RenderDepth = ResolveColor = 0;
    FbWidth = FbHeight = FbSamples = 0;
    HasFrame = false;
  }

  // (Re)makes the framebuffers for this size and sample count; false when incomplete.
  bool EnsureFramebuffers(int width, int height, int samples, std::string& error) {
    // A request for 8 samples where MaxSamples is 4 gives 4, and 0 gives 1. The clamped count is
    // the one compared, so an unreachable request does not remake the buffers every frame.
    samples = std::clamp(samples, 1, MaxSamples);
    if (RenderFbo && width == FbWidth && height == FbHeight && samples == FbSamples) return true;
    DeleteFramebuffers();
    auto storage = [&](GLuint buffer, GLenum format, int count) {
      glBindRenderbuffer(GL_RENDERBUFFER, buffer);
      if (count > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, count, format, width, height);
      else
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    };
    glGenFramebuffers(1, &RenderFbo);
    glGenRenderbuffers(1, &RenderColor);
    glGenRenderbuffers(1, &RenderDepth);
    storage(RenderColor, GL_RGBA8, samples);
    storage(RenderDepth, GL_DEPTH_COMPONENT24, samples);
    glBindFramebuffer(GL_FRAMEBUFFER, RenderFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, RenderColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, RenderDepth);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      error = fmt::format("the {0}x{1} framebuffer with {2} samples is incomplete (status 0x{3:x})", width, height,
                          samples, status);
      return false;
    }
    // Multisampled pixels cannot be scaled to a window of another size or read back directly, so
    // they are first merged into a single-sample buffer of the same size.
    if (samples > 1) {
      glGenFramebuffers(1, &ResolveFbo);
      glGenRenderbuffers(1, &ResolveColor);
      storage(ResolveColor, GL_RGBA8, 1);
      glBindFramebuffer(GL_FRAMEBUFFER, ResolveFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ResolveColor);
      status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
      if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = fmt::format("the {0}x{1} resolve framebuffer is incomplete (status 0x{2:x})", width, height, status);
        return false;
      }
    } else {
      ResolveFbo = RenderFbo;
    }
    // Recorded only after the checks passed. After a failure the sizes are still 0 from
    // DeleteFramebuffers, so the next call tries again.
    FbWidth = width;
    FbHeight = height;
    FbSamples = samples;
    // A new framebuffer starts black, so a first DepthOnly camera does not show garbage.
    glBindFramebuffer(GL_FRAMEBUFFER, RenderFbo);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
  }

  // Makes the depth texture that the shadow pass draws into and the lit pass samples. A new size
  // reallocates the storage under the same texture name. When it does any work it leaves ShadowFbo
  // bound.
  void EnsureShadowMap(int size) {
    if (ShadowTexture && size == ShadowSize) return;
    if (!ShadowTexture) glGenTextures(1, &ShadowTexture);
    if (!ShadowFbo) glGenFramebuffers(1, &ShadowFbo);
    glBindTexture(GL_TEXTURE_2D, ShadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[] = {1.0f, 1.0f, 1.0f, 1.0f};  // outside the map: lit
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // Sampling returns the result of comparing a reference depth with the stored one, so with
    // linear filtering neighbouring results can blend at shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, ShadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, ShadowTexture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    ShadowSize = size;
  }

  // The device copy of a mesh, uploaded when missing or older than the mesh. Null when the
  // mesh cannot be drawn (logged once per revision).
  const GlMesh* EnsureMesh(const Mesh& mesh, FrameStats& stats) {
    auto* data = dynamic_cast<GlMesh*>(mesh.DeviceData());
    if (data && data->DeviceId == DeviceId && data->Revision == mesh.Revision()) return data->Drawable ? data : nullptr;
    if (!data || data->DeviceId != DeviceId) {
      auto fresh = std::make_unique<GlMesh>();
      fresh->DeviceId = DeviceId;
      fresh->Queue = Deletions;
      data = fresh.get();
      mesh.SetDeviceData(std::move(fresh));
    }
    // Must come before validation, so that a broken mesh is reported once and then skipped until
    // its revision moves.
    data->Revision = mesh.Revision();
    std::string problem = mesh.Validate();
    if (!problem.empty()) {
      Log::Error("render: mesh '{0}' cannot be drawn: {1}", mesh.Name, problem);
      data->Drawable = false;
      return nullptr;
    }
    size_t count = mesh.VertexCount();
    // Each vertex is 12 floats: position at 0, normal at 3, uv at 6, colour at 8. The attribute
    // offsets below repeat this layout, so both must change together.
    std::vector<float> interleaved(count * 12);
    const auto& positions = mesh.Vertices();
    const auto& normals = mesh.Normals();
    const auto& uvs = mesh.Uv();
    const auto& colors = mesh.Colors();
    for (size_t i = 0; i < count; ++i) {
      float* v = &interleaved[i * 12];
      Vec3 n = normals.empty() ? Vec3(0, 1, 0) : normals[i];
      Vec2 uv = uvs.empty() ? Vec2(0.0f) : uvs[i];
      Color c = colors.empty() ? Color(1.0f) : colors[i];
      const float values[12] = {
          positions[i].x, positions[i].y, positions[i].z, n.x, n.y, n.z, uv.x, uv.y, c.x, c.y, c.z, c.w};
      std::memcpy(v, values, sizeof(values));
    }
    if (!data->VertexArray) {
      glGenVertexArrays(1, &data->VertexArray);
      glGenBuffers(1, &data->VertexBuffer);
      glGenBuffers(1, &data->IndexBuffer);
      glBindVertexArray(data->VertexArray);
      glBindBuffer(GL_ARRAY_BUFFER, data->VertexBuffer);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, data->IndexBuffer);
      const GLsizei stride = 12 * sizeof(float);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    } else {
      // The index buffer binding belongs to the vertex array and returns with it; the
      // GL_ARRAY_BUFFER binding does not, so it is set again.
      glBindVertexArray(data->VertexArray);
      glBindBuffer(GL_ARRAY_BUFFER, data->VertexBuffer);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_STATIC_DRAW);
    const auto& indices = mesh.Triangles();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    data->Drawable = true;
    ++stats.MeshUploads;
    return data;
  }

  // Returns the GL name of a texture, bringing it up to date first. Changed pixels are uploaded
  // again; a changed Filter or Wrap alone resets the sampler parameters without an upload. The
  // upload reads Pixels, which makes a deferred texture compute them here.
  GLuint EnsureTexture(const Texture& texture, FrameStats& stats) {
    auto* data = dynamic_cast<GlTexture*>(texture.DeviceData());
    bool current = data && data->DeviceId == DeviceId && data->Revision == texture.Revision();
    if (current && data->Filter == texture.Filter && data->Wrap == texture.Wrap) return data->Name;
    if (!data || data->DeviceId != DeviceId) {
      auto fresh = std::make_unique<GlTexture>();
      fresh->DeviceId = DeviceId;
      fresh->Queue = Deletions;
      glGenTextures(1, &fresh->Name);
      data = fresh.get();
      texture.SetDeviceData(std::move(fresh));
      current = false;
    }
    glBindTexture(GL_TEXTURE_2D, data->Name);
    if (!current) {
      // Our rows run top to bottom; GL's v = 0 is the bottom row.
      int w = texture.Width(), h = texture.Height();
      std::vector<uint8_t> flipped(texture.Pixels().size());
      size_t row = static_cast<size_t>(w) * 4;
      for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<size_t>(h - 1 - y) * row], &texture.Pixels()[static_cast<size_t>(y) * row],
                    row);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
      if (texture.Filter == TextureFilter::Trilinear) glGenerateMipmap(GL_TEXTURE_2D);
      data->Revision = texture.Revision();
      ++stats.TextureUploads;
    } else if (texture.Filter == TextureFilter::Trilinear && data->Filter != TextureFilter::Trilinear) {
      // The pixels are already there, but an upload under another filter builds no mip levels, and
      // trilinear sampling reads them.
      glGenerateMipmap(GL_TEXTURE_2D);
    }
    GLint minFilter = texture.Filter == TextureFilter::Nearest    ? GL_NEAREST
                      : texture.Filter == TextureFilter::Bilinear ? GL_LINEAR
                                                                  : GL_LINEAR_MIPMAP_LINEAR;
    GLint magFilter = texture.Filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    GLint wrap = texture.Wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    data->Filter = texture.Filter;
    data->Wrap = texture.Wrap;
    return data->Name;
  }

  // Unit 0 is selected first because EnsureTexture binds to whichever unit is active, and SetupLit
  // leaves unit 1 active with the shadow map on it.
  void BindTexture(const Texture* texture, FrameStats& stats) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, EnsureTexture(texture ? *texture : White, stats));
  }

  // The shader lists the uniforms it takes from the globals, and each is looked up by its key. The
  // program must already be in use.
  static void ApplyGlobals(const Shader& shader, const ShaderGlobals& globals) {
    for (const auto& [name, location] : shader.GlobalFloatUniforms()) glUniform1f(location, globals.GetFloat(name));
  }

  // Camera-relative frame of the bend: level forward and right of the camera.
  static void ApplyBend(const Shader& shader, const CameraView& camera) {
    Vec3 forward = camera.Forward();
    forward.y = 0.0f;
    if (glm::length(forward) < 1e-4f) {
      // Looking straight up or down: the camera's up (or down) is the way it faces the land.
      forward = camera.Up() * (camera.Forward().y < 0.0f ? 1.0f : -1.0f);
      forward.y = 0.0f;
    }
    forward = glm::length(forward) > 1e-6f ? glm::normalize(forward) : Vec3(0, 0, 1);
    // For forward (0, 0, 1) this gives (1, 0, 0). The inputs are unit vectors at right angles, one
    // vertical and one level, so the result needs no normalising.
    Vec3 right = glm::cross(Vec3(0, 1, 0), forward);
    SetVec3(shader.Location("uBendOrigin"), camera.Position);
    SetVec3(shader.Location("uBendForward"), forward);
    SetVec3(shader.Location("uBendRight"), right);
  }

  // The mode is sent as its enum number, None being 0; the debug line and UI passes send that 0 to
  // switch fog off. The shader must agree with the enum's order.
  static void ApplyFog(const Shader& shader, const FrameSettings& s) {
    SetInt(shader.Location("uFogMode"), static_cast<int>(s.Fog));
    SetVec3(shader.Location("uFogColor"), Vec3(s.FogColor));
    SetVec3(shader.Location("uFogParams"), Vec3(s.FogStart, s.FogEnd, s.FogDensity));
  }

  // Draws one sub-mesh when SubMesh is in range; -1 and numbers past the end both mean the whole
  // mesh. GL takes the start as a byte offset, so IndexStart 300 becomes 1200. The caller has set
  // the program and its uniforms.
  void DrawMeshItem(const RenderDevice::QueuedDraw& queued, const GlMesh& gl, FrameStats& stats) {
    const DrawItem& item = queued.Item;
    const Mesh& mesh = *item.MeshData;
    glBindVertexArray(gl.VertexArray);
    GLsizei count = static_cast<GLsizei>(mesh.Triangles().size());
    size_t offset = 0;
    if (item.SubMesh >= 0 && item.SubMesh < mesh.SubMeshCount()) {
      Mesh::SubMesh range = mesh.GetSubMesh(item.SubMesh);
      count = static_cast<GLsizei>(range.IndexCount);
      offset = range.IndexStart * sizeof(uint32_t);
    }
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(offset));
    ++stats.DrawCalls;
  }

  // Draws the casters' depth with the sun's matrix. The map is cleared even without casters, so
  // last frame's shadows disappear. Meshes are uploaded here when needed, and the later passes
  // find them current.
  void RenderShadows(GLRenderDevice& self) {
    EnsureShadowMap(self.shadowResolution_);
    glBindFramebuffer(GL_FRAMEBUFFER, ShadowFbo);
    glViewport(0, 0, ShadowSize, ShadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (!self.ShadowsActive() || self.frame_.Casters.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Both faces: thin and open meshes (a plane) still cast; the slope-scaled offset and
    // the receiver's normal offset keep surfaces from shadowing themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.1f, 2.0f);
    Depth->Use();
    SetMat4(Depth->Location("uLightViewProjection"), self.ShadowMatrix());
    GLint model = Depth->Location("uModel");
    for (const auto& queued : self.frame_.Casters) {
      const GlMesh* gl = EnsureMesh(*queued.Item.MeshData, self.stats_);
      if (!gl) continue;
      SetMat4(model, queued.Item.World);
      DrawMeshItem(queued, *gl, self.stats_);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  // Draws three vertices without attributes, with depth test and depth writes off, so the cleared
  // depth stays for the meshes. The depth mask remains off afterwards; Render turns it on again
  // for the opaque pass.
  void RenderSky(GLRenderDevice& self, Vec3 sunToward, Vec3 sunColor) {
    const FrameSettings& s = self.Settings();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    Sky->Use();
    SetMat4(Sky->Location("uInverseViewProjection"), glm::inverse(self.ViewProjection()));
    SetVec3(Sky->Location("uCameraPosition"), s.Camera.Position);
    SetVec3(Sky->Location("uSkyTop"), Vec3(s.SkyTopColor));
    SetVec3(Sky->Location("uSkyHorizon"), Vec3(s.SkyHorizonColor));
    SetVec3(Sky->Location("uSkyGround"), Vec3(s.SkyGroundColor));
    SetVec3(Sky->Location("uSunToward"), sunToward);
    SetVec3(Sky->Location("uSunColor"), sunColor);
    SetInt(Sky->Location("uDrawSun"), s.DrawSun ? 1 : 0);
    // SunSize is a radius in degrees and goes over as a cosine: 1 degree gives about 0.99985.
    SetFloat(Sky->Location("uSunCos"), std::cos(glm::radians(std::clamp(s.SunSize, 0.05f, 20.0f))));
    SetFloat(Sky->Location("uSunGlow"), std::clamp(s.SunGlow, 0.0f, 1.0f));
    SetFloat(Sky->Location("uHaze"), std::clamp(s.HorizonHaze, 0.0f, 1.0f));
    SetVec3(Sky->Location("uHazeColor"), Vec3(s.HazeColor));
    glBindVertexArray(EmptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++self.stats_.DrawCalls;
  }

  // Sets what is the same for the whole list; DrawLitList adds what differs per item. Must follow
  // RenderShadows, because ShadowSize has to be this frame's before the shadow values are derived
  // from it.
  void SetupLit(GLRenderDevice& self, Vec3 sunToward, Vec3 sunColor) {
    const FrameSettings& s = self.Settings();
    const Shader& lit = *Lit;
    lit.Use();
    ApplyGlobals(lit, self.Globals());
    ApplyBend(lit, s.Camera);
    ApplyFog(lit, s);
    SetMat4(lit.Location("uViewProjection"), self.ViewProjection());
    SetVec3(lit.Location("uCameraPosition"), s.Camera.Position);
    SetVec3(lit.Location("uSunToward"), sunToward);
    SetVec3(lit.Location("uSunColor"), sunColor);
    SetVec3(lit.Location("uAmbient"), Vec3(s.AmbientColor));
    SetInt(lit.Location("uMainTex"), 0);
    SetInt(lit.Location("uShadowMap"), 1);
    bool shadows = self.ShadowsActive();
    SetInt(lit.Location("uShadowsOn"), shadows ? 1 : 0);
    if (shadows) {
      // Metres per shadow texel: a radius of 50 at 2048 texels gives 100 / 2048, about 0.049. Both
      // biases are given in texels and scale with it.
      float texelWorld = 2.0f * self.shadowRadius_ / static_cast<float>(ShadowSize);
      // The map's depth per metre toward the sun: the light's projection is orthographic, so
      // half the length of its depth row (depth runs 0..1 over its -1..1).
      const Mat4& shadowMatrix = self.ShadowMatrix();
      // GLM is indexed column first, so [0][2], [1][2], [2][2] is the depth row. With a depth
      // range of 200 metres its length is 2 / 200 = 0.01, and half of that is 0.005 per metre.
      const float depthPerMetre = 0.5f * glm::length(Vec3(shadowMatrix[0][2], shadowMatrix[1][2], shadowMatrix[2][2]));
      SetMat4(lit.Location("uShadowMatrix"), shadowMatrix);
      SetFloat(lit.Location("uShadowStrength"), std::clamp(s.Shadows.Strength, 0.0f, 1.0f));
      // With those numbers and a DepthBias of 0.5: 0.5 × 0.049 × 0.005 is about 0.00012 of the
      // map's depth.
      SetFloat(lit.Location("uShadowBias"), s.Shadows.DepthBias * texelWorld * depthPerMetre);
      SetFloat(lit.Location("uShadowNormalOffset"), s.Shadows.NormalBias * texelWorld);
      SetFloat(lit.Location("uShadowDistance"), self.shadowDistance_);
      SetFloat(lit.Location("uShadowTexel"), 1.0f / static_cast<float>(ShadowSize));
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, ShadowTexture);

    const auto& lights = self.frame_.Lights;
    int count = static_cast<int>(lights.size());
    SetInt(lit.Location("uLightCount"), count);
    // The arrays have MaxLights places, so the frame must carry no more lights than that.
    Vec4 posRange[MaxLights], colorSpot[MaxLights], dirCos[MaxLights];
    float cosInner[MaxLights];
    for (int i = 0; i < count; ++i) {
      const LightItem& light = lights[static_cast<size_t>(i)];
      bool spot = light.Type == LightType::Spot;
      Vec3 dir = glm::length(light.Direction) > 1e-6f ? glm::normalize(light.Direction) : Vec3(0, 0, 1);
      // Angles are whole cones in degrees, halved for the shader: SpotAngle 60 gives the cosine of
      // 30 degrees, about 0.866, and an inner angle of 40 gives that of 20 degrees, about 0.940.
      float outer = std::clamp(light.SpotAngle, 1.0f, 179.0f) * 0.5f;
      float inner = std::clamp(light.InnerSpotAngle, 0.0f, light.SpotAngle) * 0.5f;
      posRange[i] = Vec4(light.Position, light.Range);
      colorSpot[i] = Vec4(Vec3(light.LightColor) * light.Intensity, spot ? 1.0f : 0.0f);
      dirCos[i] = Vec4(dir, std::cos(glm::radians(outer)));
      cosInner[i] = std::cos(glm::radians(inner));
    }
    if (count > 0) {
      glUniform4fv(lit.Location("uLightPosRange[0]"), count, glm::value_ptr(posRange[0]));
      glUniform4fv(lit.Location("uLightColorSpot[0]"), count, glm::value_ptr(colorSpot[0]));
      glUniform4fv(lit.Location("uLightDirCos[0]"), count, glm::value_ptr(dirCos[0]));
      glUniform1fv(lit.Location("uLightCosInner[0]"), count, cosInner);
    }
  }

  // Draws the items in list order, skipping meshes that failed validation. Texture, mapping and
  // culling are set again only when the material's address differs from the one before, so lists
  // grouped by material cost fewer changes. Colours and factors are set for each item, as property
  // blocks may override them.
  void DrawLitList(GLRenderDevice& self, const std::vector<RenderDevice::QueuedDraw>& list) {
    const Shader& lit = *Lit;
    GLint model = lit.Location("uModel"), normalMatrix = lit.Location("uNormalMatrix");
    GLint baseColor = lit.Location("uBaseColor"), emission = lit.Location("uEmission");
    GLint metallic = lit.Location("uMetallic"), roughness = lit.Location("uRoughness");
    GLint uvMapping = lit.Location("uUvMapping");
    GLint texST = lit.Location("uTexST"), litFlag = lit.Location("uLit"), receive = lit.Location("uReceiveShadows");
    const Material* boundMaterial = nullptr;
    // Mirrors GL's culling switch. The glEnable below makes the two agree, since the shadow and
    // sky passes leave culling off.
    bool cullOn = true;
    glEnable(GL_CULL_FACE);
    for (const auto& queued : list) {
      const DrawItem& item = queued.Item;
      const GlMesh* gl = EnsureMesh(*item.MeshData, self.stats_);
      if (!gl) continue;
      // The placeholder is one shared object, so a run of items without a material also counts as
      // one material.
      const Material& material = item.MaterialData ? *item.MaterialData : Placeholder;
      if (&material != boundMaterial) {
        BindTexture(material.MainTexture.get(), self.stats_);
        SetVec4(texST, Vec4(material.TextureScale, material.TextureOffset));
        SetInt(uvMapping, static_cast<int>(material.Mapping));
        SetInt(litFlag, material.Lit ? 1 : 0);
        bool wantCull = !material.DoubleSided;
        if (wantCull != cullOn) {
          if (wantCull)
            glEnable(GL_CULL_FACE);
          else
            glDisable(GL_CULL_FACE);
          cullOn = wantCull;
        }
        boundMaterial = &material;
      }
      Color base = material.BaseColor, glow = material.EmissionColor;
      float metal = material.Metallic, rough = material.Roughness;
      if (item.Properties) {
        base = item.Properties->GetColor(Shader::ColorId(), base);
        glow = item.Properties->GetColor(Shader::EmissionColorId(), glow);
        metal = item.Properties->GetFloat(Shader::MetallicId(), metal);
        rough = item.Properties->GetFloat(Shader::RoughnessId(), rough);
      }
      SetVec4(baseColor, base);
      SetVec3(emission, Vec3(glow));
      SetFloat(metallic, std::clamp(metal, 0.0f, 1.0f));
      SetFloat(roughness, std::clamp(rough, 0.0f, 1.0f));
      SetInt(receive, item.ReceiveShadows ? 1 : 0);
      SetMat4(model, item.World);
      // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1, 1)
      // halves the normal's x, where the plain matrix would double it.
      glm::mat3 normal = glm::inverseTranspose(glm::mat3(item.World));
      if (normalMatrix >= 0) glUniformMatrix3fv(normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
      DrawMeshItem(queued, *gl, self.stats_);
    }
  }

  // --- unlit stream --------------------------------------------------------------------------

  void PushQuad(const StreamVertex corners[4]) {
    // Two triangles: 0 1 2, 0 2 3.
    Stream.push_back(corners[0]);
    Stream.push_back(corners[1]);
    Stream.push_back(corners[2]);
    Stream.push_back(corners[0]);
    Stream.push_back(corners[2]);
    Stream.push_back(corners[3]);
  }

  // Records the vertices pushed since first. They join the last range when they follow it directly
  // and share texture, blend and clip: ten quads of one texture become one draw of 60 vertices.
  // Only the last range is tried, which keeps submission order.
  void AddRange(size_t first, const Texture* texture, BlendMode blend, Vec4 clip) {
    GLint start = static_cast<GLint>(first);
    GLsizei count = static_cast<GLsizei>(Stream.size() - first);
    if (count == 0) return;
    if (!Ranges.empty()) {
      StreamRange& last = Ranges.back();
      if (last.First + last.Count == start && last.RangeTexture == texture && last.Blend == blend &&
          last.Clip == clip) {
        last.Count += count;
        return;
      }
    }
    Ranges.push_back(StreamRange{start, count, texture, blend, clip});
  }

  void BuildWorldStream(GLRenderDevice& self) {
    const CameraView& camera = self.Settings().Camera;
    Vec3 right = camera.Right(), up = camera.Up();
    for (const auto& batch : self.frame_.Particles) {
      size_t first = Stream.size();
      for (const auto& p : batch.Quads) {
        float half = p.Size * 0.5f;
        float angle = glm::radians(p.Rotation);
        // Size is the full width, so half goes each way. The camera's axes are turned within the
        // screen plane: at 90 degrees r points along up and u against right.
        Vec3 r = (right * std::cos(angle) + up * std::sin(angle)) * half;
        Vec3 u = (up * std::cos(angle) - right * std::sin(angle)) * half;
        StreamVertex corners[4] = {{p.Position - r - u, Vec2(0, 0), p.QuadColor},
                                   {p.Position - r + u, Vec2(0, 1), p.QuadColor},
                                   {p.Position + r + u, Vec2(1, 1), p.QuadColor},
                                   {p.Position + r - u, Vec2(1, 0), p.QuadColor}};
        PushQuad(corners);
      }
      AddRange(first, batch.QuadTexture ? batch.QuadTexture : &Dot, batch.Blend, Vec4(0.0f));
    }
    for (const auto& ribbon : self.frame_.Ribbons) {
      size_t first = Stream.size();
      const auto& points = ribbon.Points;
      float total = 0.0f;
      // The total length comes first, so that u can run 0..1 by distance: segments of 1 and 3
      // metres give u = 0, 0.25 and 1.
      for (size_t i = 1; i < points.size(); ++i) total += glm::length(points[i].Position - points[i - 1].Position);
      std::vector<Vec3> sides(points.size());
      for (size_t i = 0; i < points.size(); ++i) {
        // Inner points take the direction from the neighbour before to the one after, end points
        // that of their single segment. Adjoining quads use the same side vector and so share an
        // edge.
        Vec3 tangent = points[std::min(i + 1, points.size() - 1)].Position - points[i > 0 ? i - 1 : 0].Position;
        Vec3 across = glm::length(ribbon.Normal) > 0.0f ? glm::cross(ribbon.Normal, tangent)
                                                        : glm::cross(camera.Position - points[i].Position, tangent);
        // Points on top of each other, or a strip seen end on, give no sideways direction; the
        // previous one is kept, or the camera's right at the start.
        sides[i] = glm::length(across) > 1e-8f ? glm::normalize(across) : (i > 0 ? sides[i - 1] : right);
      }
      float along = 0.0f;
      for (size_t i = 0; i + 1 < points.size(); ++i) {
        const RibbonPoint& a = points[i];
        const RibbonPoint& b = points[i + 1];
        float segment = glm::length(b.Position - a.Position);
        float u0 = total > 0 ? along / total : 0.0f, u1 = total > 0 ? (along + segment) / total : 1.0f;
        along += segment;
        Vec3 lift = ribbon.Normal * ribbon.Lift;
        Vec3 sa = sides[i] * (a.Width * 0.5f), sb = sides[i + 1] * (b.Width * 0.5f);
        StreamVertex corners[4] = {{a.Position + lift - sa, Vec2(u0, 0), a.PointColor},
                                   {a.Position + lift + sa, Vec2(u0, 1), a.PointColor},
                                   {b.Position + lift + sb, Vec2(u1, 1), b.PointColor},
                                   {b.Position + lift - sb, Vec2(u1, 0), b.PointColor}};
        PushQuad(corners);
      }
      AddRange(first, ribbon.RibbonTexture, ribbon.Blend, Vec4(0.0f));
    }
  }

  void BuildUiStream(GLRenderDevice& self) {
    for (const auto& quad : self.frame_.UI) {
      size_t first = Stream.size();
      Vec2 center = (quad.Min + quad.Max) * 0.5f;
      Vec2 corner[4] = {
          {quad.Min.x, quad.Min.y}, {quad.Max.x, quad.Min.y}, {quad.Max.x, quad.Max.y}, {quad.Min.x, quad.Max.y}};
      // EnsureTexture flips the rows, so an image's top row lies at v = 1 and the quad's top
      // corners take UvMax.y.
      Vec2 uv[4] = {{quad.UvMin.x, quad.UvMax.y},
                    {quad.UvMax.x, quad.UvMax.y},
                    {quad.UvMax.x, quad.UvMin.y},
                    {quad.UvMin.x, quad.UvMin.y}};
      if (quad.Rotation != 0.0f) {
        // y runs down, so a positive angle in these coordinates turns clockwise on screen.
        float c = std::cos(glm::radians(quad.Rotation)), s = std::sin(glm::radians(quad.Rotation));
        for (auto& p : corner) {
          Vec2 d = p - center;
          p = center + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
        }
      }
      StreamVertex vertices[4];
      for (int i = 0; i < 4; ++i) vertices[i] = {Vec3(corner[i], 0.0f), uv[i], quad.QuadColor};
      PushQuad(vertices);
      AddRange(first, quad.QuadTexture, BlendMode::Alpha, quad.Clip);
    }
  }

  // Leaves the stream's vertex array bound, and the draws that follow rely on it.
  void UploadStream() {
    glBindVertexArray(StreamVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, StreamBuffer);
    size_t bytes = Stream.size() * sizeof(StreamVertex);
    // Growth at least doubles: with 1000 bytes held and 1200 needed, 2000 are taken. The size does
    // not shrink.
    if (bytes > StreamCapacity) StreamCapacity = std::max(bytes, StreamCapacity * 2);
    // Fresh storage each time (orphaning), so the driver need not wait for earlier draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(StreamCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), Stream.data());
  }

  // Draws the ranges in order and empties both lists, so the next pass starts from vertex 0. The
  // caller has the unlit program in use with its matrix set. With screen false, clips are ignored.
  void DrawStream(GLRenderDevice& self, bool screen) {
    if (Stream.empty()) return;
    UploadStream();
    const Shader& unlit = *Unlit;
    GLint additive = unlit.Location("uAdditive");
    bool scissor = false;
    for (const auto& range : Ranges) {
      if (range.Blend == BlendMode::Additive) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        SetInt(additive, 1);
      } else {
        // Separate alpha factors keep an opaque target opaque: source alpha 0.5 over 1 gives 0.5 +
        // 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        SetInt(additive, 0);
      }
      bool clip = screen && range.Clip.z > 0.0f && range.Clip.w > 0.0f;
      if (clip) {
        int x = static_cast<int>(std::floor(range.Clip.x)), w = static_cast<int>(std::ceil(range.Clip.z));
        int h = static_cast<int>(std::ceil(range.Clip.w));
        // Clip is x, y, width, height measured from the top, while GL counts from the bottom: in a
        // 720 pixel frame, y 100 and height 50 start at 720 - 100 - 50 = 570.
        int y = FbHeight - static_cast<int>(std::floor(range.Clip.y)) - h;
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, std::max(0, w), std::max(0, h));
        scissor = true;
      } else if (scissor) {
        glDisable(GL_SCISSOR_TEST);
        scissor = false;
      }
      BindTexture(range.RangeTexture, self.stats_);
      glDrawArrays(GL_TRIANGLES, range.First, range.Count);
      ++self.stats_.DrawCalls;
    }
    // A scissor left on would also cut the resolve and window copies.
    if (scissor) glDisable(GL_SCISSOR_TEST);
    Stream.clear();
    Ranges.clear();
  }

  // Lines skip the ranges: two vertices each, drawn in one call with the white texture bound. The
  // unlit program keeps its uniforms between passes, so fog and additive are set back here.
  void DrawDebugLines(GLRenderDevice& self) {
    const FrameSettings& s = self.Settings();
    Stream.clear();
    Stream.reserve(self.frame_.Lines.size() * 2);
    for (const DebugLine& line : self.frame_.Lines) {
      Stream.push_back({line.From, Vec2(0.0f), line.LineColor});
      Stream.push_back({line.To, Vec2(0.0f), line.LineColor});
    }
    UploadStream();
    const Shader& unlit = *Unlit;
    unlit.Use();
    ApplyGlobals(unlit, self.Globals());
    ApplyBend(unlit, s.Camera);  // bent like the world they describe
    SetMat4(unlit.Location("uViewProjection"), self.ViewProjection());
    SetVec3(unlit.Location("uCameraPosition"), s.Camera.Position);
    SetInt(unlit.Location("uBend"), 1);
    SetInt(unlit.Location("uFogMode"), 0);
    SetInt(unlit.Location("uMainTex"), 0);
    SetInt(unlit.Location("uAdditive"), 0);
    BindTexture(nullptr, self.stats_);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(Stream.size()));
    ++self.stats_.DrawCalls;
    // The UI pass checks whether the list is empty and must find only its own vertices there.
    Stream.clear();
  }

  // Copies the finished frame to the window.
  void Present() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ResolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    int windowWidth = Target->DrawableWidth(), windowHeight = Target->DrawableHeight();
    // The whole frame is scaled to the window if the sizes differ. No buffer swap happens here.
    glBlitFramebuffer(0, 0, FbWidth, FbHeight, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Draws and presents one frame. When the framebuffers cannot be made it logs and returns;
  // HasFrame is then false, so ReadPixels and DrawOverFrame refuse. The passes set the depth,
  // blend and culling state they need, as the one before may have left it otherwise.
  void Render(GLRenderDevice& self) {
    FlushDeletions();
    const FrameSettings& s = self.Settings();
    std::string error;
    if (!EnsureFramebuffers(std::max(1, self.Width()), std::max(1, self.Height()), self.Quality().Msaa, error)) {
      Log::Error("render: {0}", error);
      return;
    }
    // A zero direction cannot be normalised, so the light then falls straight down.
    Vec3 sunDir = glm::length(s.SunDirection) > 1e-6f ? glm::normalize(s.SunDirection) : Vec3(0, -1, 0);
    Vec3 sunToward = -sunDir;
    Vec3 sunColor = Vec3(s.SunColor) * std::max(0.0f, s.SunIntensity);

    // Without shadows a 16 texel map is made once, so that the lit shader's shadow sampler has a
    // depth texture behind it.
    if (self.ShadowsActive())
      RenderShadows(self);
    else if (!ShadowTexture)
      EnsureShadowMap(16);

    glBindFramebuffer(GL_FRAMEBUFFER, RenderFbo);
    glViewport(0, 0, FbWidth, FbHeight);
    // Clears obey the depth mask and the scissor, so both are reset before the switch.
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    switch (s.Clear) {
      case ClearMode::Sky:
        // Drawn first over the whole screen: on the software rasteriser this is cheaper than
        // drawing it last with a depth test.
        glClear(GL_DEPTH_BUFFER_BIT);
        RenderSky(self, sunToward, sunColor);
        break;
      case ClearMode::SolidColor:
        glClearColor(s.ClearColor.x, s.ClearColor.y, s.ClearColor.z, s.ClearColor.w);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case ClearMode::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      // Colour and depth of the previous camera both stay, so its geometry still hides what is
      // drawn now.
      case ClearMode::Nothing:
        break;
    }

    // Clockwise triangles face the viewer; a mesh wound the other way shows its back faces, which
    // are dropped unless its material is DoubleSided.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if (!self.frame_.Opaque.empty()) {
      SetupLit(self, sunToward, sunColor);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
      DrawLitList(self, self.frame_.Opaque);
    }
    if (!self.frame_.Transparent.empty()) {
      SetupLit(self, sunToward, sunColor);
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      // Depth is tested but not written, so transparent items do not hide one another. Blending
      // follows the list, which must therefore come sorted far to near.
      glDepthMask(GL_FALSE);
      DrawLitList(self, self.frame_.Transparent);
    }

    // Particles and ribbons: blended over the world, tested against but not writing depth.
    BuildWorldStream(self);
    if (!Stream.empty()) {
      const Shader& unlit = *Unlit;
      unlit.Use();
      ApplyGlobals(unlit, self.Globals());
      ApplyBend(unlit, s.Camera);
      ApplyFog(unlit, s);
      SetMat4(unlit.Location("uViewProjection"), self.ViewProjection());
      SetVec3(unlit.Location("uCameraPosition"), s.Camera.Position);
      SetInt(unlit.Location("uBend"), 1);
      SetInt(unlit.Location("uMainTex"), 0);
      glEnable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      glEnable(GL_BLEND);
      DrawStream(self, false);
    }

    // Debug lines: over the world whatever is in front of them, under the interface.
    if (!self.frame_.Lines.empty()) DrawDebugLines(self);

    // UI: screen pixels, y down, in submission order over everything.
    BuildUiStream(self);
    if (!Stream.empty()) {
      const Shader& unlit = *Unlit;
      unlit.Use();
      // Top and bottom are swapped in the projection, so y = 0 is the top edge and one unit is one
      // pixel.
      Mat4 screen = glm::ortho(0.0f, static_cast<float>(FbWidth), static_cast<float>(FbHeight), 0.0f, -1.0f, 1.0f);
      SetMat4(unlit.Location("uViewProjection"), screen);
      SetInt(unlit.Location("uBend"), 0);
      SetInt(unlit.Location("uFogMode"), 0);
      SetInt(unlit.Location("uMainTex"), 0);
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      glEnable(GL_BLEND);
      DrawStream(self, true);
    }

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);

    // Resolve and show.
    if (ResolveFbo != RenderFbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, RenderFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, ResolveFbo);
      glBlitFramebuffer(0, 0, FbWidth, FbHeight, 0, 0, FbWidth, FbHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    Present();
    HasFrame = true;
  }
};

// Makes the context current, compiles the four programs, reads the sample limit and builds the
// shared vertex arrays and framebuffers. Returns null when a program or the first framebuffer
// fails, so the caller learns of it at creation, not at the first frame.
std::unique_ptr<GLRenderDevice> GLRenderDevice::Create(Window& window, std::string& error) {
  window.MakeCurrent();
  auto impl = std::make_unique<Impl>();
  impl->Target = &window;
  impl->Description = window.GlDescription();
  struct Program {
    std::optional<Shader>* Slot;
    const char* Name;
    const char* Vertex;
    const char* Fragment;
  };
  Program programs[] = {
      {&impl->Lit, "lit", ShaderSources::LitVertex(), ShaderSources::LitFragment()},
      {&impl->Depth, "depth", ShaderSources::DepthVertex(), ShaderSources::DepthFragment()},
      {&impl->Sky, "sky", ShaderSources::SkyVertex(), ShaderSources::SkyFragment()},
      {&impl->Unlit, "unlit", ShaderSources::UnlitVertex(), ShaderSources::UnlitFragment()},
  };
  for (const auto& program : programs) {
    *program.Slot = Shader::Compile(program.Name, program.Vertex, program.Fragment, error);
    if (!*program.Slot) return nullptr;
  }
  glGetIntegerv(GL_MAX_SAMPLES, &impl->MaxSamples);
  // The clamp in EnsureFramebuffers needs an upper bound of at least 1, so this must be settled
  // before the call below.
  impl->MaxSamples = std::max(1, impl->MaxSamples);
  glGenVertexArrays(1, &impl->EmptyVertexArray);
  glGenVertexArrays(1, &impl->StreamVertexArray);
  glGenBuffers(1, &impl->StreamBuffer);
  glBindVertexArray(impl->StreamVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, impl->StreamBuffer);
  const GLsizei stride = sizeof(StreamVertex);
  // The numbers match the mesh layout: 0 position, 2 uv, 3 colour. Location 1, the normal, stays
  // disabled because stream vertices have none.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(StreamVertex, Position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(StreamVertex, Uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(StreamVertex, Tint)));
  glBindVertexArray(0);

  std::unique_ptr<GLRenderDevice> device(new GLRenderDevice(std::move(impl)));
  if (!device->impl_->EnsureFramebuffers(std::max(1, device->Width()), std::max(1, device->Height()),
                                         device->Quality().Msaa, error))
    return nullptr;
  return device;
}

GLRenderDevice::GLRenderDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The body runs before impl_ is destroyed, so the context is current when ~Impl deletes its GL
// objects.
GLRenderDevice::~GLRenderDevice() { impl_->Target->MakeCurrent(); }

std::string GLRenderDevice::Name() const { return impl_->Description; }
int GLRenderDevice::Width() const { return impl_->Target->DrawableWidth(); }
int GLRenderDevice::Height() const { return impl_->Target->DrawableHeight(); }
int GLRenderDevice::Samples() const { return impl_->FbSamples; }

void GLRenderDevice::Finish() { glFinish(); }

void GLRenderDevice::RenderFrame() { impl_->Render(*this); }

// Lets the caller draw on top of the finished frame and shows the result. The callback gets the
// frame's size, which may differ from the window's after a resize. Without a frame or a callback
// nothing happens. Drawing goes to the resolved buffer, so ReadPixels sees it too.
void GLRenderDevice::DrawOverFrame(const std::function<void(int width, int height)>& draw) {
  Impl& impl = *impl_;
  if (!impl.HasFrame || !draw) return;
  impl.Target->MakeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, impl.ResolveFbo);
  glViewport(0, 0, impl.FbWidth, impl.FbHeight);
  draw(impl.FbWidth, impl.FbHeight);
  impl.Present();
}

// Copies the frame out with its top row first; out becomes a default Image when no frame exists.
// GL returns the bottom row first, so at height 3 its row 2 becomes row 0. The resolved buffer is
// read, since GL refuses to read pixels from a multisampled one.
bool GLRenderDevice::ReadPixels(Image& out) {
  Impl& impl = *impl_;
  if (!impl.HasFrame) {
    out = Image();
    return false;
  }
  out = Image(impl.FbWidth, impl.FbHeight);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl.ResolveFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> rows(out.Pixels.size());
  glReadPixels(0, 0, impl.FbWidth, impl.FbHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  size_t row = static_cast<size_t>(impl.FbWidth) * 4;
  for (int y = 0; y < impl.FbHeight; ++y)
    std::memcpy(&out.Pixels[static_cast<size_t>(y) * row], &rows[static_cast<size_t>(impl.FbHeight - 1 - y) * row],
                row);
  return true;
}

}  // namespace sk
