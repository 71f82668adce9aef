#pragma once
// The GLSL 330 core sources of the built-in programs. Every vertex shader that places world
// geometry on screen goes through the same bend of the world, driven by the global floats
// "_CurvatureX", "_CurvatureY" and "_Dist".
namespace sk::ShaderSources {

// Lit surfaces: sun with PCF shadow map, up to 8 point/spot lights, ambient, emission, fog.
const char* LitVertex();
const char* LitFragment();
// Depth only, into the sun's shadow map.
const char* DepthVertex();
const char* DepthFragment();
// Full-screen sky gradient with a sun disc.
const char* SkyVertex();
const char* SkyFragment();
// Unlit, vertex-coloured, textured and blended: particles, trails and (unbent) UI.
const char* UnlitVertex();
const char* UnlitFragment();

}  // namespace sk::ShaderSources
