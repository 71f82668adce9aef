// Frame cost of the render device: 500 boxes on a ground plane with the sun's shadow at
// 1280x720, on the GL device (offscreen, Mesa's software rasteriser here) and on the null
// device (the CPU side alone: culling, shadow fitting, sorting).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "Stopwatch.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/device/GLRenderDevice.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/render/device/Window.h"

namespace {

using namespace sk;

// Both benchmarks draw the same BoxField through the RenderDevice interface, so the scene is
// identical on either device. Gl() creates the hidden window and its device on first use, and the
// quality levels share them. Each run hands its summary line to Report, and main prints the
// collected lines after the library's own output. Main also releases the device and then the
// window.
struct BoxField {
  Mesh Ground = Mesh::Plane(Vec2(200.0f), 8, 8);
  Mesh Box = Mesh::Box(Vec3(1.5f));
  Material GroundMaterial;
  Material BoxMaterials[4];
  std::vector<Mat4> Places;

  BoxField() {
    GroundMaterial.BaseColor = Color(0.5f, 0.55f, 0.5f, 1.0f);
    for (int i = 0; i < 4; ++i) BoxMaterials[i].BaseColor = Color(0.3f + 0.15f * i, 0.4f, 0.7f - 0.1f * i, 1.0f);
    // 25 × 20 = 500 places, 4 m apart: x from -48 to 48, z from 0 to 76. The height 0.75 is half
    // the box size of 1.5.
    for (int x = 0; x < 25; ++x)
      for (int z = 0; z < 20; ++z) Places.push_back(glm::translate(Mat4(1.0f), Vec3((x - 12) * 4.0f, 0.75f, z * 4.0f)));
  }

  FrameSettings Settings() const {
    FrameSettings settings;
    settings.Camera.Position = Vec3(0.0f, 18.0f, -25.0f);
    // The camera looks along +z, tilted about 24 degrees down. The cross product with world up
    // gives r = +x, and f × r completes the basis as the up column.
    Vec3 f = glm::normalize(Vec3(0.0f, -0.45f, 1.0f));
    Vec3 r = glm::normalize(glm::cross(Vec3(0, 1, 0), f));
    settings.Camera.Rotation = glm::quat_cast(glm::mat3(r, glm::cross(f, r), f));
    settings.Shadows.Distance = 80.0f;
    return settings;
  }

  void Frame(RenderDevice& device) const {
    device.BeginFrame(Settings());
    // Draw items carry pointers to this field's meshes and materials, so the field has to outlive
    // the frame.
    device.Submit(DrawItem{&Ground, -1, &GroundMaterial, nullptr, Mat4(1.0f), false, true, 0});
    // Materials rotate with i % 4, so consecutive submissions differ in material and each of the
    // four gets 125 boxes.
    for (size_t i = 0; i < Places.size(); ++i)
      device.Submit(DrawItem{&Box, -1, &BoxMaterials[i % 4], nullptr, Places[i], true, true, 0});
    device.EndFrame();
  }
};

// One line per benchmark (the last, longest run of it), printed together at the end.
std::vector<std::pair<std::string, std::string>>& Figures() {
  static std::vector<std::pair<std::string, std::string>> lines;
  return lines;
}

void Report(const std::string& name, std::string line) {
  // Replacing in place keeps the lines in the order in which the names were first reported.
  for (auto& entry : Figures())
    if (entry.first == name) {
      entry.second = std::move(line);
      return;
    }
  Figures().emplace_back(name, std::move(line));
}

// The device is made from the window, so it is declared after it and destroyed before it.
struct GlContext {
  std::unique_ptr<Window> Win;
  std::unique_ptr<GLRenderDevice> Device;
  std::string Error;
};

GlContext& Gl() {
  // The lambda runs once, failure included: if creation fails it is not tried again, and every GL
  // run skips with the stored Error.
  static GlContext context = [] {
    GlContext c;
    WindowSettings settings;
    settings.Width = 1280;
    settings.Height = 720;
    settings.Hidden = true;
    c.Win = Window::Create(settings, c.Error);
    if (c.Win) c.Device = GLRenderDevice::Create(*c.Win, c.Error);
    return c;
  }();
  return context;
}

void BM_GLBoxesWithShadows(benchmark::State& state) {
  GlContext& gl = Gl();
  if (!gl.Device) {
    state.SkipWithError(("no GL device: " + gl.Error).c_str());
    return;
  }
  // Set before the untimed first frame, so that frame already runs at the level being measured.
  gl.Device->SetQuality(static_cast<int>(state.range(0)));
  BoxField field;
  field.Frame(*gl.Device);  // uploads
  gl.Device->Finish();
  bench::Stopwatch stopwatch;
  for (auto _ : state) {
    stopwatch.Start();
    field.Frame(*gl.Device);
    // Finish is part of the lap, so the wait for the device counts as frame time.
    gl.Device->Finish();
    stopwatch.Stop();
  }
  // Read after the loop, so the counters describe the last frame. The field and camera don't move
  // between frames.
  const auto& stats = gl.Device->Stats();
  state.SetLabel(gl.Device->Quality().Name);
  state.counters["visible"] = stats.Visible;
  state.counters["casters"] = stats.ShadowCasters;
  state.counters["draws"] = stats.DrawCalls;
  double msPerFrame = stopwatch.WallSeconds() * 1e3 / static_cast<double>(stopwatch.Laps());
  state.counters["ms_per_frame"] = msPerFrame;
  // The level is part of the key (gl0, gl1, gl2), so each keeps its own line.
  Report("gl" + std::to_string(state.range(0)),
         fmt::format("GL {0:<6} 500 boxes, shadows {1:<3} at 1280x720: {2:6.2f} ms per frame",
                     gl.Device->Quality().Name, gl.Device->ShadowsActive() ? "on" : "off", msPerFrame));
}
// By default the library goes by the main thread's processor time, which misses work done on other
// threads, so wall time is used here.
BENCHMARK(BM_GLBoxesWithShadows)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NullBoxesWithShadows(benchmark::State& state) {
  NullRenderDevice device(1280, 720);
  BoxField field;
  bench::Stopwatch stopwatch;
  for (auto _ : state) {
    stopwatch.Start();
    field.Frame(device);
    stopwatch.Stop();
  }
  double msPerFrame = stopwatch.WallSeconds() * 1e3 / static_cast<double>(stopwatch.Laps());
  state.counters["visible"] = device.Stats().Visible;
  state.counters["casters"] = device.Stats().ShadowCasters;
  state.counters["ms_per_frame"] = msPerFrame;
  Report("null", fmt::format("null   500 boxes, shadows on  at 1280x720: {0:6.3f} ms per frame", msPerFrame));
}
BENCHMARK(BM_NullBoxesWithShadows)->Unit(benchmark::kMillisecond);

}  // namespace

// The driver is set before anything can create a window. The overwrite flag of 0 leaves a value
// already in the environment in force.
int main(int argc, char** argv) {
  // Headless by default: the offscreen driver needs no display.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // If no GL benchmark ran, this call itself creates the context.
  if (Gl().Device) std::printf("\nGL device: %s\n", Gl().Device->Name().c_str());
  for (const auto& [name, line] : Figures()) std::printf("%s\n", line.c_str());
  Gl().Device.reset();
  Gl().Win.reset();
  benchmark::Shutdown();
  return 0;
}
