#include "scenery/QualitySwitch.h"

#include <fmt/format.h>

#include "engine/render/RenderSystem.h"
#include "engine/render/device/QualityLevel.h"
#include "game/PlayerData.h"

namespace {

// Levels as the platform configures them: the render device's, or the default list when
// there is no render system (tests without drawing).
std::vector<std::string> Names() {
  if (const auto* render = sk::RenderSystem::Current()) return render->QualityNames();
  std::vector<std::string> names;
  for (const sk::QualityLevel& level : sk::QualityLevel::DefaultLevels()) names.push_back(level.Name);
  return names;
}

// level wrapped into [0, count - 1]: count is added while it is below 0 and subtracted while it
// is above the last level.
int Wrap(int level, int count) {
  if (count <= 0) return 0;
  while (level < 0) level += count;
  while (level > count - 1) level -= count;
  return level;
}

}  // namespace

int QualitySwitch::QualityCount() { return static_cast<int>(Names().size()); }

int QualitySwitch::CurrentPlatformLevel() {
  if (const auto* render = sk::RenderSystem::Current()) return render->QualityIndex();
  return 0;
}

std::string QualitySwitch::QualityName(int level) {
  const std::vector<std::string> names = Names();
  return level >= 0 && level < static_cast<int>(names.size()) ? names[static_cast<size_t>(level)] : std::string();
}

int QualitySwitch::QualityIndex() { return PlayerData::Quality(CurrentPlatformLevel()); }

void QualitySwitch::SetQualityIndex(int level) { PlayerData::SetQuality(level); }

void QualitySwitch::ApplyQuality(int level) {
  if (level < 0 || level >= QualityCount()) return;
  if (auto* render = sk::RenderSystem::Current()) render->SetQuality(level);
}

void QualitySwitch::Start() {
  // A stored level the platform does not have (another build's settings) is shown and applied
  // as the level the click rule brings it to; the store is left as it is until a click.
  const int level = Wrap(QualityIndex(), QualityCount());
  ApplyQuality(level);
  ShowLevel(level);
}

void QualitySwitch::HandlePointerClick(const sk::PointerEvent&) {
  const int level = Wrap(QualityIndex() + 1, QualityCount());
  SetQualityIndex(level);
  ApplyQuality(level);
  ShowLevel(level);
}

void QualitySwitch::ShowLevel(int level) {
  if (CurrentFpsText) CurrentFpsText->SetText(fmt::format("Quality: {0}", QualityName(level)));
}

void QualitySwitch::Reflect(sk::Reflector<QualitySwitch>& r) {
  r.Field("CurrentFpsText", &QualitySwitch::CurrentFpsText);
}

SK_REGISTER_TYPE(QualitySwitch);
