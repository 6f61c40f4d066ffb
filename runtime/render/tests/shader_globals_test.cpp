// Globals set straight on the shader class, outside any command buffer.
#include <gtest/gtest.h>

#include "runtime/render/frame_trace.h"
#include "runtime/render/material.h"
#include "runtime/render/shader_property_ids.h"

namespace {

using Runtime::RenderDevice;
using Runtime::Shader;

TEST(ShaderGlobals, FloatsAreSetAtOnceByIdOrName) {
  RenderDevice::Reset();
  EXPECT_EQ(RenderDevice::GlobalValue("_MapDiffuseFade"), "");
  Shader::SetGlobalFloat("_MapDiffuseFade", 1.0f);
  EXPECT_EQ(RenderDevice::GlobalValue("_MapDiffuseFade"), "1");
  Shader::SetGlobalFloat(Runtime::ShaderPropertyIds::PropertyToID("_MapDiffuseFade"), 0.25f);
  EXPECT_EQ(RenderDevice::GlobalValue("_MapDiffuseFade"), "0.25");
  // A float set over a vector of the same name replaces it.
  Shader::SetGlobalVector(Runtime::ShaderPropertyIds::PropertyToID("_Tint"), {1, 2, 3, 4});
  Shader::SetGlobalFloat("_Tint", 2.0f);
  EXPECT_EQ(RenderDevice::GlobalValue("_Tint"), "2");
  RenderDevice::Reset();
}

}  // namespace
