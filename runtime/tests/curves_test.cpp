/*
 * Pins down how animation curves keep and interpolate their keys, and how a MinMaxCurve picks or
 * blends its constants and curves in each mode.
 */
#include "runtime/anim/curves.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace Runtime;

TEST(CurvesTest, KeysStaySortedAndEvaluateBetweenThem) {
  AnimationCurve curve({{2, 4, 0, 0}, {0, 0, 0, 0}});
  EXPECT_EQ(curve[0].time, 0);
  EXPECT_EQ(curve.AddKey(1, 1), 1);
  EXPECT_EQ(curve.AddKey(1, 9), -1);  // a key at that time exists
  EXPECT_EQ(curve.length(), 3);
  EXPECT_FLOAT_EQ(curve.Evaluate(-5), 0);  // ends hold
  EXPECT_FLOAT_EQ(curve.Evaluate(1), 1);
  EXPECT_FLOAT_EQ(curve.Evaluate(7), 4);
  // Flat tangents: a smooth step, halfway between keys gives the mean.
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(AnimationCurve::Linear(0, 0, 2, 4).Evaluate(0.5f), 1.0f);
  // The infinite outgoing tangent of the first key turns the segment into a step: the value stays
  // 1 right up to the key at time 1.
  AnimationCurve step({{0, 1, 0, std::numeric_limits<float>::infinity()}, {1, 3, 0, 0}});
  EXPECT_FLOAT_EQ(step.Evaluate(0.9f), 1.0f);
  // Index 7 is out of range for three keys and removes nothing, so only the next call shortens the
  // curve.
  curve.RemoveKey(7);
  curve.RemoveKey(0);
  EXPECT_EQ(curve.length(), 2);
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);
}

TEST(CurvesTest, MinMaxCurveModes) {
  EXPECT_FLOAT_EQ(MinMaxCurve::FromConstant(3).Evaluate(0.5f), 3);
  EXPECT_FLOAT_EQ(MinMaxCurve::FromConstant(3).constant(), MinMaxCurve::FromConstant(3).constantMax);
  // The second argument blends between the two limits: 1 + (3 - 1) * 0.25 = 1.5.
  EXPECT_FLOAT_EQ(MinMaxCurve::FromTwoConstants(1, 3).Evaluate(0, 0.25f), 1.5f);
  const MinMaxCurve one = MinMaxCurve::FromCurve(2, AnimationCurve::Linear(0, 0, 1, 1));
  EXPECT_EQ(one.mode, ParticleSystemCurveMode::Curve);
  EXPECT_FLOAT_EQ(one.Evaluate(0.5f), 1.0f);
  EXPECT_EQ(one.curve(), one.curveMax);
  const MinMaxCurve two =
      MinMaxCurve::FromTwoCurves(10, AnimationCurve::Constant(0, 1, 0), AnimationCurve::Constant(0, 1, 1));
  // Halfway between the curves at 0 and 1 is 0.5, times the multiplier 10.
  EXPECT_FLOAT_EQ(two.Evaluate(0.5f, 0.5f), 5.0f);
  EXPECT_EQ(static_cast<int>(ParticleSystemCurveMode::TwoConstants), 3);
}

}  // namespace
