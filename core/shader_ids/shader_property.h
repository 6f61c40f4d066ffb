// Shader property ids by the project's property names: each property reads
// the engine's id of "_" + its own name on first read and caches it for the
// process.
#pragma once

#include <span>

// Declaration order; X(property).
#define SHADER_PROPERTY_LIST(X)                                                                              \
  X(SrcBlend)                                                                                                \
  X(DstBlend) X(ZWrite) X(CullMode) X(MainColor) X(RimIntensity) X(RimFresnel) X(Progress) X(DissloveAmount) \
      X(Stencil) X(StencilComp) X(StencilOp) X(StencilReadMask) X(StencilWriteMask) X(ColorMask)             \
          X(EnableRimLight) X(RGColor) X(RGShininess) X(RGScale) X(RGBias) X(RGRatio) X(FlowColor)           \
              X(EnableClipRect) X(ClipRect) X(ClipSpaceClipRect) X(EnableClipRect3D) X(EnableRim)            \
                  X(EnableOutline) X(EnableDissolveAmount) X(EnableDissolveColorAmount)                      \
                      X(EnableDissolveVertex) X(EnableFlowMul) X(DissolveTex) X(DissolveAmount)              \
                          X(DissolveOutlineStep) X(DissolveSoft) X(DissolveOutlineColor)                     \
                              X(ClipRectBottomLeft) X(ClipRectTopRight) X(EnableHSV) X(Hue) X(Saturation)    \
                                  X(Value) X(HueEnd) X(SaturationEnd) X(ValueEnd)                            \
                                      X(EnableExtraHSVTransition) X(ExtraHue) X(ExtraSaturation)             \
                                          X(ExtraValue) X(ExtraHueEnd) X(ExtraSaturationEnd)                 \
                                              X(ExtraValueEnd) X(FirstShadowMultColor) X(OutlineWidth)       \
                                                  X(PlanarShadowPlane) X(PlanarShadowLightDir)               \
                                                      X(PlanarShadowDirection) X(EnableGray) X(MainTex)      \
                                                          X(PlanarShadowPosition)

class ShaderProperty {
 public:
#define SHADER_PROPERTY_DECLARE(property) static int property();
  SHADER_PROPERTY_LIST(SHADER_PROPERTY_DECLARE)
#undef SHADER_PROPERTY_DECLARE

  struct Entry {
    const char* property;
    const char* shaderName;  // "_" + property
    int (*get)();
  };
  // All 61 in declaration order.
  static std::span<const Entry> All();
  // The ten the scripts may read, in the order they are registered.
  static std::span<const Entry> ScriptReadable();
};
