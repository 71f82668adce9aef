#pragma once
// The advert network stand-in: serves interstitials and rewarded videos to the game without
// touching the network. Loads finish after a configured delay, or fail with a configured
// text; a shown advert is drawn by the overlay and closes by itself when no window shows it
// (headless), or when the player clicks its close button.
//
// Notifications (loaded, failed to load, opening, started, rewarded, left application,
// closed, initialised) are queued and delivered on the main thread, in OnFrameBegin: never
// from another thread and never inside the call that caused them. OnFrameBegin first
// finishes the loads and showings that are due by then, then delivers what was queued
// before it began delivering; anything a handler causes waits for the next frame. So the
// game's Update sees a load's result in the frame it is delivered.
//
// Every delay runs on the engine's unscaled real time (Time::RealtimeSinceStartup), so
// adverts keep running through pauses and slow motion, and runs are reproducible.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/AdKind.h"
#include "engine/ads/AdNetworkConfig.h"
#include "engine/ads/AdOverlay.h"
#include "engine/ads/AdRequest.h"
#include "engine/ads/AdSlot.h"
#include "engine/scene/EngineModule.h"

namespace sk {

class RewardedVideo;

class AdNetwork : public EngineModule {
 public:
  // The network of the running engine, or null.
  static AdNetwork* Current();

  // Starts with the default configuration.
  AdNetwork();
  explicit AdNetwork(std::shared_ptr<const AdNetworkConfig> config);
  ~AdNetwork() override;
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  // The configuration is read when a load or a showing begins; those under way keep the
  // values they began with. Null restores the defaults.
  void Configure(std::shared_ptr<const AdNetworkConfig> config);
  // Loads the data asset "resources/<name>.json"; false (with an error line, the current
  // configuration kept) when it is missing or malformed.
  bool LoadConfig(const std::string& name);
  const AdNetworkConfig& Config() const { return *config_; }

  // Whether a window shows the overlay: then the player closes adverts; without one they
  // close by themselves (interstitials after their countdown, rewarded videos at their end
  // or at the configured skip).
  void SetWindowShown(bool shown) { windowShown_ = shown; }
  bool WindowShown() const { return windowShown_; }

  // Starts the network; onInitialized is called in the next frame's delivery (each call is
  // answered). Loads do not wait for it, as with a network that starts itself on first use.
  void Initialize(std::function<void()> onInitialized = {});
  bool IsInitialized() const { return initialized_; }

  // The full-screen advert; the UI draws its draw list and forwards clicks to it.
  AdOverlay& Overlay() { return overlay_; }
  const AdOverlay& Overlay() const { return overlay_; }
  bool IsShowingAd() const { return showing_ != nullptr; }
  // Notifications waiting for the next delivery.
  size_t PendingNotifications() const { return queue_.size(); }

  // The one rewarded-video object of this network (RewardedVideo::Instance).
  std::shared_ptr<RewardedVideo> SharedRewardedVideo();

  void OnFrameBegin() override;

  // Used by InterstitialAd and RewardedVideo.
  std::shared_ptr<AdSlot> CreateSlot(AdKind kind, std::string adUnitId);
  void Load(const std::shared_ptr<AdSlot>& slot, const AdRequest& request, const std::string& adUnitId);
  void Show(const std::shared_ptr<AdSlot>& slot);
  void Destroy(const std::shared_ptr<AdSlot>& slot);

 private:
  enum class NoticeKind { Initialized, Loaded, FailedToLoad, Opening, Started, Rewarded, LeftApplication, Closed };
  struct Notice {
    NoticeKind Kind;
    std::weak_ptr<AdSlot> Target;
    std::string Text;
    double Amount = 0.0;
    std::function<void()> Callback;
  };

  int64_t Now() const;
  void Post(NoticeKind kind, const std::shared_ptr<AdSlot>& slot, std::string text = {}, double amount = 0.0);
  void FinishDueLoads(int64_t now);
  void AdvanceShowing(int64_t now);
  void Close(std::shared_ptr<AdSlot> slot);  // by value: it may be showing_ itself
  void CloseClicked();
  void PanelClicked();
  void Deliver();
  void Raise(AdSlot& slot, const Notice& notice);

  std::shared_ptr<const AdNetworkConfig> config_;
  std::vector<std::weak_ptr<AdSlot>> slots_;
  std::vector<Notice> queue_;
  std::shared_ptr<AdSlot> showing_;
  std::shared_ptr<RewardedVideo> rewarded_;
  AdOverlay overlay_;
  bool windowShown_ = false;
  bool initialized_ = false;
  uint64_t loadCounter_ = 0;
  std::thread::id mainThread_;
};

}  // namespace sk
