#pragma once

// The 3D egg's shaders: a full-screen triangle and a fragment shader that ray-marches a
// signed-distance egg and shades it with the colour ramps (uniform array `R`, 96 RGB entries).
// Both are plain GLSL texts to be passed through the framework's translation to the context's dialect.
namespace vd::egg3d
{
const char* vertexShaderSource();
const char* fragmentShaderSource();
} // namespace vd::egg3d
