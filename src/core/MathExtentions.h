#pragma once
// Scalar helpers of the game. All pure.
class MathExtentions {
 public:
  // Wraps value into the closed range [minValue, maxValue] by whole steps of
  // (maxValue - minValue + 1): Repeat(5, 0, 4) is 0, Repeat(-1, 0, 4) is 4. An empty range
  // (minValue > maxValue) gives minValue.
  static int Repeat(int value, int minValue, int maxValue);
  // Wraps value into the half-open range [minValue, maxValue) by whole steps of
  // (maxValue - minValue): Repeat(360, 0, 360) is 0, Repeat(-10, 0, 360) is 350. An empty
  // range (minValue >= maxValue) or a value that is not finite gives minValue.
  static float Repeat(float value, float minValue, float maxValue);

  static float Abs(float value);
  // The int closest to |value|: Abs of the lowest int, which has no positive twin, is the highest.
  static int Abs(int value);
  // value clamped to [0, 1].
  static float Clamp(float value);
  static float Clamp(float value, float minValue, float maxValue);
  // Clamp(Abs(value)) and Clamp(Abs(value), minValue, maxValue).
  static float AbsClamp(float value);
  static float AbsClamp(float value, float minValue, float maxValue);

  // The nearest int, exact halves to the even neighbour (2.5 gives 2, 3.5 gives 4). Values
  // beyond the int range give its ends; not-a-number gives 0.
  static int ToInt(float value);
};
