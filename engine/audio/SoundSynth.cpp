#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/core/Random.h"

namespace sk {

namespace {

using Shape = ToneGenerator::Shape;
constexpr double Tau = 2.0 * std::numbers::pi;
// Every effect draws from its own fixed seed (and the variant), so a name always gives the
// same sound.
constexpr uint64_t EffectSeed = 0x5EFF'EC75'0000'0001ull;

// What one recipe is generated with.
struct Context {
  int Rate = 44100;
  size_t Frames = 0;  // the clip's length
  size_t Run = 0;     // frames generated: the clip plus, for loops, the tail blended into the start
  double Seconds = 0.0;
  double Frequency = 0.0;
  Random Draw;

  double T(size_t i) const { return double(i) / Rate; }
  // A frequency rounded to whole cycles of the clip, so it loops.
  double Whole(double hz) const { return std::max(1.0, std::round(hz * Seconds)) / Seconds; }
};

// A one-pole low-pass, and its complement (what is above the corner).
class OnePole {
 public:
  OnePole(double corner, int rate) : pull_(1.0 - std::exp(-Tau * corner / rate)) {}
  double Low(double x) { return level_ += pull_ * (x - level_); }
  double High(double x) { return x - Low(x); }

 private:
  double pull_;
  double level_ = 0.0;
};

// A resonant band-pass (state-variable filter); the centre may change every sample.
class Band {
 public:
  explicit Band(double q) : damping_(1.0 / std::max(0.5, q)) {}
  double Pass(double x, double centre, int rate) {
    const double f = 2.0 * std::sin(std::numbers::pi * std::min(centre, 0.45 * rate) / rate);
    low_ += f * band_;
    const double high = x - low_ - damping_ * band_;
    band_ += f * high;
    return band_;
  }

 private:
  double damping_;
  double low_ = 0.0;
  double band_ = 0.0;
};

// White noise in -1..1.
double White(Random& random) { return random.Range(-1.0f, 1.0f); }

// A decaying grain added into `out` at `start`: a burst of band-limited noise or a ping.
void AddGrain(std::vector<float>& out, size_t start, double length, double gain, double centre, bool wrap,
              Random& random, int rate) {
  const size_t frames = static_cast<size_t>(length * rate);
  Band band(3.0);
  const double decay = std::max(1.0, length * rate / 5.0);
  for (size_t k = 0; k < frames; ++k) {
    size_t at = start + k;
    if (at >= out.size()) {
      if (!wrap) break;
      at %= out.size();
    }
    out[at] += static_cast<float>(gain * std::exp(-double(k) / decay) * band.Pass(White(random), centre, rate) * 3.0);
  }
}

void AddPing(std::vector<float>& out, size_t start, double hz, double decaySeconds, double gain, int rate) {
  const double decay = decaySeconds * rate;
  const size_t frames = std::min(out.size() - std::min(out.size(), start), static_cast<size_t>(decay * 7.0));
  for (size_t k = 0; k < frames; ++k)
    out[start + k] += static_cast<float>(gain * std::exp(-double(k) / decay) * std::sin(Tau * hz * double(k) / rate));
}

// Peak to `amplitude`, after a gentle saturation that `drive` sets (0: none).
void Finish(std::vector<float>& samples, double amplitude, double drive) {
  if (drive > 0.0)
    for (float& s : samples) s = static_cast<float>(std::tanh(drive * s) / std::tanh(drive));
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  if (peak > 0.0f)
    for (float& s : samples) s = static_cast<float>(s / peak * amplitude);
}

// A looped run (clip plus tail) back to the clip's length: the tail is blended into the start,
// so the sample after the last is the run's own continuation. Periodic parts are the same in
// the tail and the start, and the linear blend leaves them untouched.
void CloseLoop(std::vector<float>& run, size_t frames) {
  const size_t blend = run.size() - frames;
  for (size_t i = 0; i < blend; ++i) {
    const double w = double(i) / double(blend);
    run[i] = static_cast<float>(w * run[i] + (1.0 - w) * run[frames + i]);
  }
  run.resize(frames);
}

// Fades the first and last few milliseconds of a one-shot, so it neither starts nor ends with
// a click.
void Edges(std::vector<float>& samples, int rate, double inSeconds, double outSeconds) {
  const size_t in = std::min(samples.size(), static_cast<size_t>(inSeconds * rate));
  const size_t out = std::min(samples.size(), static_cast<size_t>(outSeconds * rate));
  for (size_t i = 0; i < in; ++i) samples[i] *= float(double(i) / double(in));
  for (size_t i = 0; i < out; ++i) samples[samples.size() - 1 - i] *= float(double(i) / double(out));
}

// --- Loops ------------------------------------------------------------------------------

std::vector<float> Motor(Context& c, int cylinders) {
  cylinders = std::clamp(cylinders <= 0 ? 4 : cylinders, 1, 16);
  // Whole crank cycles (each of `cylinders` firings), so every order loops.
  const double cycles = std::max(1.0, std::round(c.Seconds * c.Frequency / cylinders));
  const double firing = cycles * cylinders / c.Seconds;
  const double crank = firing / cylinders;
  // Fewer cylinders: a rougher, barkier engine with stronger crank orders.
  const double roughness = std::clamp(1.6 / cylinders, 0.15, 0.8);
  const double slope = cylinders >= 6 ? 1.35 : 1.0;

  double harmonic[12];
  double phase[12];
  for (int h = 0; h < 12; ++h) {
    harmonic[h] = std::pow(1.0 / (h + 1), slope);
    phase[h] = c.Draw.Range(0.0f, float(Tau));
  }
  if (cylinders <= 4) harmonic[1] *= 1.3;  // the second order of a four
  double order[16];
  double orderPhase[16];
  for (int m = 0; m < cylinders; ++m) {
    order[m] = 0.5 * roughness * roughness * c.Draw.Range(0.6f, 1.0f);
    orderPhase[m] = c.Draw.Range(0.0f, float(Tau));
  }
  // Every firing a little louder or softer than the last; the pattern repeats each loop.
  const int firings = static_cast<int>(cycles) * cylinders;
  std::vector<double> strength(static_cast<size_t>(firings));
  for (double& s : strength) s = 1.0 + roughness * 0.35 * White(c.Draw);

  std::vector<float> out(c.Run);
  OnePole barkFilter(2500.0, c.Rate);
  for (size_t i = 0; i < c.Run; ++i) {
    const double t = c.T(i);
    const double firingPhase = t * firing;
    const double within = firingPhase - std::floor(firingPhase);
    const size_t index = static_cast<size_t>(std::floor(firingPhase)) % strength.size();
    const size_t nextIndex = (index + 1) % strength.size();
    const double level = strength[index] + (strength[nextIndex] - strength[index]) * within;
    double tone = 0.0;
    for (int h = 0; h < 12; ++h) tone += harmonic[h] * std::sin(Tau * (h + 1) * firingPhase + phase[h]);
    double orders = 0.0;
    for (int m = 1; m < cylinders; ++m) orders += order[m] * std::sin(Tau * m * crank * t + orderPhase[m]);
    // The bark: noise let through just after each firing.
    const double envelope = std::pow(std::max(0.0, std::cos(Tau * within * 0.5)), 6.0);
    const double bark = barkFilter.Low(White(c.Draw)) * envelope * (0.8 + 1.6 * roughness);
    out[i] = static_cast<float>(level * tone + orders + bark);
  }
  CloseLoop(out, c.Frames);
  Finish(out, 1.0, 1.4);
  return out;
}

std::vector<float> Whine(Context& c) {
  const double f = c.Whole(c.Frequency);
  const double wobble = c.Whole(5.0);
  std::vector<float> out(c.Run);
  OnePole hiss(8000.0, c.Rate);
  for (size_t i = 0; i < c.Run; ++i) {
    const double t = c.T(i);
    // A slight vibrato of whole cycles: its phase returns to where it started at the loop.
    const double phase = f * t + 0.6 * std::sin(Tau * wobble * t) / Tau;
    double s = std::sin(Tau * phase) + 0.25 * std::sin(Tau * 2.0 * phase) + 0.08 * std::sin(Tau * 3.0 * phase);
    s += 0.12 * hiss.High(White(c.Draw));
    out[i] = static_cast<float>(s);
  }
  CloseLoop(out, c.Frames);
  Finish(out, 1.0, 0.0);
  return out;
}

std::vector<float> Rumble(Context& c) {
  const double tread = c.Whole(11.0);
  const double bumps = c.Whole(3.0);
  std::vector<float> out(c.Run);
  OnePole body(c.Frequency, c.Rate);
  OnePole body2(c.Frequency, c.Rate);
  OnePole texture(c.Frequency * 6.0, c.Rate);
  for (size_t i = 0; i < c.Run; ++i) {
    const double t = c.T(i);
    const double pulse = 0.75 + 0.15 * std::sin(Tau * tread * t) + 0.1 * std::sin(Tau * bumps * t + 1.0);
    const double low = body2.Low(body.Low(White(c.Draw)));
    const double grain = texture.Low(White(c.Draw)) - low;
    out[i] = static_cast<float>(pulse * (4.0 * low + 0.25 * grain));
  }
  CloseLoop(out, c.Frames);
  Finish(out, 1.0, 0.0);
  return out;
}

std::vector<float> Squeal(Context& c) {
  const double f = c.Whole(c.Frequency);
  const double drift = c.Whole(0.7);
  const double shiver = c.Whole(13.0);
  std::vector<float> out(c.Run);
  OnePole hiss(3000.0, c.Rate);
  for (size_t i = 0; i < c.Run; ++i) {
    const double t = c.T(i);
    // The pitch wanders (a slow drift and a fast shiver), in whole cycles so the phase loops.
    const double phase = f * t + 0.04 * f * std::sin(Tau * drift * t) / (Tau * drift) +
                         0.01 * f * std::sin(Tau * shiver * t) / (Tau * shiver);
    const double level = 0.8 + 0.2 * std::sin(Tau * shiver * t * 0.5 + 0.3);
    double s =
        std::sin(Tau * phase) + 0.45 * std::sin(Tau * 2.0 * phase + 0.4) + 0.2 * std::sin(Tau * 3.0 * phase + 1.1);
    s = level * s + 0.35 * hiss.High(White(c.Draw));
    out[i] = static_cast<float>(s);
  }
  CloseLoop(out, c.Frames);
  Finish(out, 1.0, 1.2);
  return out;
}

// Noise full of short grains (stones, blades), `density` grains a second.
std::vector<float> Grainy(Context& c, double density, double grainSeconds, double bedGain, double grainCentre) {
  std::vector<float> out(c.Run);
  OnePole bed(c.Frequency, c.Rate);
  for (size_t i = 0; i < c.Run; ++i) out[i] = static_cast<float>(bedGain * 3.0 * bed.Low(White(c.Draw)));
  // The grains fall on the clip and wrap around its end, so the loop carries them across.
  std::vector<float> grains(c.Frames);
  const int count = static_cast<int>(density * c.Seconds);
  for (int g = 0; g < count; ++g) {
    const size_t at = static_cast<size_t>(c.Draw.Range(0, static_cast<int>(c.Frames)));
    const double gain = c.Draw.Range(0.3f, 1.0f);
    const double centre = grainCentre * c.Draw.Range(0.6f, 1.6f);
    AddGrain(grains, at, grainSeconds * c.Draw.Range(0.5f, 1.5f), gain, centre, true, c.Draw, c.Rate);
  }
  for (size_t i = 0; i < c.Run; ++i) out[i] += grains[i % c.Frames];
  CloseLoop(out, c.Frames);
  Finish(out, 1.0, 0.0);
  return out;
}

std::vector<float> Swish(Context& c) {
  const double sway = c.Whole(2.0);
  std::vector<float> out(c.Run);
  Band band(0.8);
  for (size_t i = 0; i < c.Run; ++i) {
    const double t = c.T(i);
    const double level = 0.7 + 0.3 * std::sin(Tau * sway * t);
    out[i] = static_cast<float>(level * band.Pass(White(c.Draw), c.Frequency * (0.9 + 0.2 * level), c.Rate));
  }
  // Rustle: faint short grains of high noise.
  std::vector<float> grains(c.Frames);
  const int count = static_cast<int>(60.0 * c.Seconds);
  for (int g = 0; g < count; ++g) {
    const size_t at = static_cast<size_t>(c.Draw.Range(0, static_cast<int>(c.Frames)));
    AddGrain(grains, at, 0.012, c.Draw.Range(0.05f, 0.2f), c.Frequency * 2.5, true, c.Draw, c.Rate);
  }
  for (size_t i = 0; i < c.Run; ++i) out[i] += grains[i % c.Frames];
  CloseLoop(out, c.Frames);
  Finish(out, 1.0, 0.0);
  return out;
}

std::vector<float> Scrape(Context& c) {
  // Metal sings at a few inharmonic resonances; stick-slip makes it judder.
  const double modes[] = {1.0, 1.73, 2.91, 4.37};
  const double gains[] = {1.0, 0.7, 0.45, 0.3};
  Band bands[] = {Band(18.0), Band(22.0), Band(25.0), Band(25.0)};
  const double judder = c.Whole(23.0);
  std::vector<float> out(c.Run);
  OnePole grit(6000.0, c.Rate);
  for (size_t i = 0; i < c.Run; ++i) {
    const double t = c.T(i);
    const double excite = White(c.Draw);
    double s = 0.0;
    for (int m = 0; m < 4; ++m) s += gains[m] * bands[m].Pass(excite, c.Frequency * modes[m], c.Rate);
    const double stick = 0.6 + 0.4 * std::abs(std::sin(Tau * judder * t));
    out[i] = static_cast<float>(stick * s + 0.15 * grit.High(excite));
  }
  CloseLoop(out, c.Frames);
  Finish(out, 1.0, 1.5);
  return out;
}

// --- One-shots --------------------------------------------------------------------------

std::vector<float> Blow(Context& c) {
  std::vector<float> out(c.Frames);
  Band band(2.5);
  const double attack = 0.012 * c.Rate;
  for (size_t i = 0; i < c.Frames; ++i) {
    const double x = double(i) / double(c.Frames);
    // A quick rise, then the hiss falls in pitch and fades as the pressure is gone.
    const double level = std::min(1.0, double(i) / attack) * std::pow(1.0 - x, 1.6);
    const double centre = c.Frequency * (1.0 - 0.7 * x);
    out[i] = static_cast<float>(level * band.Pass(White(c.Draw), centre, c.Rate));
  }
  Edges(out, c.Rate, 0.0, 0.01);
  Finish(out, 1.0, 0.0);
  return out;
}

std::vector<float> Pop(Context& c) {
  std::vector<float> out(c.Frames);
  const double thumpDecay = c.Draw.Range(0.018f, 0.035f) * c.Rate;
  const double crackDecay = 0.006 * c.Rate;
  OnePole crackTone(c.Draw.Range(2500.0f, 5000.0f), c.Rate);
  double phase = 0.0;
  for (size_t i = 0; i < c.Frames; ++i) {
    const double k = double(i);
    // The pitch drops from twice the body to the body in the first tens of milliseconds.
    const double hz = c.Frequency * (1.0 + std::exp(-k / (0.015 * c.Rate)));
    phase += hz / c.Rate;
    const double thump = std::exp(-k / thumpDecay) * std::sin(Tau * phase);
    const double crack = std::exp(-k / crackDecay) * crackTone.Low(White(c.Draw)) * 2.5;
    out[i] = static_cast<float>(thump + crack);
  }
  // A few crackles after the bang; how many and when is the variant's.
  const int crackles = c.Draw.Range(1, 5);
  for (int n = 0; n < crackles; ++n) {
    const size_t at = static_cast<size_t>(c.Draw.Range(0.03f, 0.6f) * float(c.Frames));
    AddGrain(out, at, 0.01, c.Draw.Range(0.15f, 0.5f), c.Draw.Range(1500.0f, 4000.0f), false, c.Draw, c.Rate);
  }
  Edges(out, c.Rate, 0.0005, 0.01);
  Finish(out, 1.0, 2.0);
  return out;
}

std::vector<float> Knock(Context& c) {
  std::vector<float> out(c.Frames);
  const double decay = 0.05 * c.Rate;
  double phase = 0.0;
  OnePole slap(1800.0, c.Rate);
  for (size_t i = 0; i < c.Frames; ++i) {
    const double k = double(i);
    phase += c.Frequency * (1.0 + 0.6 * std::exp(-k / (0.01 * c.Rate))) / c.Rate;
    const double thud = std::exp(-k / decay) * std::sin(Tau * phase);
    const double hit = std::exp(-k / (0.008 * c.Rate)) * slap.Low(White(c.Draw)) * 2.0;
    out[i] = static_cast<float>(thud + hit);
  }
  // The panel rings a little.
  const double panel = c.Frequency * c.Draw.Range(6.0f, 9.0f);
  AddPing(out, 0, panel, 0.08, 0.15, c.Rate);
  AddPing(out, 0, panel * 1.53, 0.05, 0.1, c.Rate);
  Edges(out, c.Rate, 0.0005, 0.01);
  Finish(out, 1.0, 1.5);
  return out;
}

std::vector<float> Crunch(Context& c) {
  std::vector<float> out(c.Frames);
  double phase = 0.0;
  OnePole body(900.0, c.Rate);
  for (size_t i = 0; i < c.Frames; ++i) {
    const double k = double(i);
    phase += c.Frequency * (1.0 + std::exp(-k / (0.02 * c.Rate))) / c.Rate;
    const double thump = std::exp(-k / (0.09 * c.Rate)) * std::sin(Tau * phase) * 1.3;
    const double smash = std::exp(-k / (0.05 * c.Rate)) * body.Low(White(c.Draw)) * 3.0;
    out[i] = static_cast<float>(thump + smash);
  }
  // Crumpling: grains that thin out over the first part of the sound.
  const int grains = 50;
  for (int g = 0; g < grains; ++g) {
    const double when = std::pow(c.Draw.Value(), 2.0) * 0.55;
    const size_t at = static_cast<size_t>(when * double(c.Frames));
    const double gain = (1.0 - when) * c.Draw.Range(0.2f, 0.7f);
    AddGrain(out, at, c.Draw.Range(0.005f, 0.02f), gain, c.Draw.Range(600.0f, 3500.0f), false, c.Draw, c.Rate);
  }
  // Bent metal rings on at inharmonic partials.
  const double metal = c.Frequency * c.Draw.Range(7.0f, 10.0f);
  const double partials[] = {1.0, 1.47, 2.09, 2.76, 3.6};
  for (int p = 0; p < 5; ++p) AddPing(out, 0, metal * partials[p], 0.25 / (1.0 + 0.4 * p), 0.12, c.Rate);
  Edges(out, c.Rate, 0.0005, 0.02);
  Finish(out, 1.0, 1.8);
  return out;
}

std::vector<float> Shatter(Context& c) {
  std::vector<float> out(c.Frames);
  OnePole crack(4000.0, c.Rate);
  for (size_t i = 0; i < c.Frames; ++i) {
    const double k = double(i);
    out[i] = static_cast<float>(std::exp(-k / (0.015 * c.Rate)) * crack.High(White(c.Draw)) * 1.5);
  }
  // Shards: high pings, many at first and fewer later, each with its own pitch.
  const int shards = 70;
  for (int s = 0; s < shards; ++s) {
    const double when = std::pow(c.Draw.Value(), 2.2) * 0.8;
    const size_t at = static_cast<size_t>(when * double(c.Frames));
    const double hz = c.Frequency * c.Draw.Range(1.0f, 3.5f);
    const double gain = (1.0 - 0.8 * when) * c.Draw.Range(0.1f, 0.45f);
    AddPing(out, at, hz, c.Draw.Range(0.01f, 0.05f), gain, c.Rate);
    AddPing(out, at, hz * 2.37, c.Draw.Range(0.005f, 0.02f), gain * 0.4, c.Rate);
  }
  Edges(out, c.Rate, 0.0005, 0.02);
  Finish(out, 1.0, 0.0);
  return out;
}

}  // namespace

bool SoundSynth::IsEffect(ToneGenerator::Shape shape) {
  return static_cast<int>(shape) >= static_cast<int>(Shape::Motor);
}

bool SoundSynth::Loops(ToneGenerator::Shape shape) {
  switch (shape) {
    case Shape::Motor:
    case Shape::Whine:
    case Shape::Rumble:
    case Shape::Squeal:
    case Shape::Grit:
    case Shape::Swish:
    case Shape::Scrape:
      return true;
    default:
      return false;
  }
}

size_t SoundSynth::FrameCount(const ToneGenerator::Recipe& recipe) {
  if (!IsEffect(recipe.Wave) || !(recipe.Frequency > 0.0f) || !(recipe.Seconds > 0.0f) || recipe.SampleRate <= 0 ||
      !std::isfinite(recipe.Frequency) || !std::isfinite(recipe.Seconds)) {
    return 0;
  }
  // Every effect is exactly the clip's length: loops are cut back to it once their tail has
  // been blended in, one-shots are made that long.
  return static_cast<size_t>(std::max(1.0, std::round(double(recipe.Seconds) * recipe.SampleRate)));
}

std::vector<float> SoundSynth::Generate(const ToneGenerator::Recipe& recipe) {
  const size_t frames = FrameCount(recipe);
  if (frames == 0) return {};
  Context c{.Rate = recipe.SampleRate,
            .Frames = frames,
            .Run = 0,
            .Seconds = 0.0,
            .Frequency = recipe.Frequency,
            .Draw = Random(EffectSeed + static_cast<uint64_t>(static_cast<int>(recipe.Wave)) * 7919u +
                           static_cast<uint64_t>(std::max(0, recipe.Detail)) * 104729u)};
  c.Seconds = double(c.Frames) / c.Rate;
  const size_t blend = Loops(recipe.Wave) ? std::min(c.Frames / 4, static_cast<size_t>(c.Rate / 20)) : 0;
  c.Run = c.Frames + blend;

  std::vector<float> samples;
  switch (recipe.Wave) {
    case Shape::Motor:
      samples = Motor(c, recipe.Detail);
      break;
    case Shape::Whine:
      samples = Whine(c);
      break;
    case Shape::Rumble:
      samples = Rumble(c);
      break;
    case Shape::Squeal:
      samples = Squeal(c);
      break;
    case Shape::Grit:
      samples = Grainy(c, 140.0, 0.006, 0.35, 2500.0);
      break;
    case Shape::Swish:
      samples = Swish(c);
      break;
    case Shape::Scrape:
      samples = Scrape(c);
      break;
    case Shape::Blow:
      samples = Blow(c);
      break;
    case Shape::Pop:
      samples = Pop(c);
      break;
    case Shape::Knock:
      samples = Knock(c);
      break;
    case Shape::Crunch:
      samples = Crunch(c);
      break;
    case Shape::Shatter:
      samples = Shatter(c);
      break;
    default:
      return {};
  }
  const float amplitude = std::clamp(std::isfinite(recipe.Amplitude) ? recipe.Amplitude : 0.0f, 0.0f, 1.0f);
  for (float& s : samples) s *= amplitude;
  return samples;
}

}  // namespace sk
