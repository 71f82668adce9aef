/*
 * Moves each advert slot from Empty through Loading and Loaded to Showing, then back to Empty,
 * with Destroy as the way out at any point. Load and Show only stamp the slot with clock times and
 * values copied from the configuration; OnFrameBegin compares those times with the clock and makes
 * the changes that have come due. Results go into queue_ as notices, which Deliver turns into
 * calls on the slot's events. One slot at most sits in showing_, and the overlay is opened and
 * hidden along with it.
 */
#include "engine/ads/AdNetwork.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/ads/RewardedVideo.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Resources.h"
#include "engine/scene/Engine.h"

namespace sk {

namespace {

std::string Label(const AdSlot& slot) { return slot.AdUnitId.empty() ? std::string("no ad unit id") : slot.AdUnitId; }

int64_t Nanos(double seconds) { return Time::ToNanos(AdNetworkConfig::Seconds(seconds)); }

std::string TitleFor(const AdSlot& slot) {
  const bool test = slot.Request.IsTestRequest();
  if (slot.Kind == AdKind::RewardedVideo) return test ? "Test rewarded video" : "Rewarded video";
  return test ? "Test advert" : "Advert";
}

// Ad unit "u1" with keywords "cars" and "snow" gives "Ad unit u1 - cars, snow"; without keywords
// the dash is left out too.
std::string DetailFor(const AdSlot& slot) {
  std::string detail = "Ad unit " + Label(slot);
  const auto& keywords = slot.Request.Keywords();
  for (size_t i = 0; i < keywords.size(); ++i) detail += (i == 0 ? " - " : ", ") + keywords[i];
  return detail;
}

}  // namespace

AdNetwork* AdNetwork::Current() { return Engine::Exists() ? Engine::Get().GetModule<AdNetwork>() : nullptr; }

AdNetwork::AdNetwork() : AdNetwork(nullptr) {}

// The constructing thread becomes the main thread that Initialize and Post assert against.
AdNetwork::AdNetwork(std::shared_ptr<const AdNetworkConfig> config) : mainThread_(std::this_thread::get_id()) {
  Configure(std::move(config));
  overlay_.OnCloseClicked.Add([this] { CloseClicked(); });
  overlay_.OnPanelClicked.Add([this] { PanelClicked(); });
}

AdNetwork::~AdNetwork() {
  // Handles the game still holds carry on without a network: they load and report nothing.
  for (auto& weak : slots_)
    if (auto slot = weak.lock()) slot->Network = nullptr;
}

// Keeps config_ non-null, which Config, Load and Show rely on when they dereference it unchecked.
void AdNetwork::Configure(std::shared_ptr<const AdNetworkConfig> config) {
  config_ = config ? std::move(config) : std::make_shared<AdNetworkConfig>();
}

bool AdNetwork::LoadConfig(const std::string& name) {
  auto loaded = Resources::Load<AdNetworkConfig>(name);
  if (!loaded) return false;
  config_ = std::move(loaded);
  return true;
}

// The notice has no target slot, so Deliver must handle it before it tries to lock one.
// IsInitialized turns true only at that delivery, not here.
void AdNetwork::Initialize(std::function<void()> onInitialized) {
  assert(std::this_thread::get_id() == mainThread_ && "the advert network is used from the main thread only");
  queue_.push_back({NoticeKind::Initialized, {}, {}, 0.0, std::move(onInitialized)});
}

// Made on first use with an empty ad unit id; Load puts the real id on the slot later.
std::shared_ptr<RewardedVideo> AdNetwork::SharedRewardedVideo() {
  if (!rewarded_) rewarded_ = std::shared_ptr<RewardedVideo>(new RewardedVideo(CreateSlot(AdKind::RewardedVideo, "")));
  return rewarded_;
}

std::shared_ptr<AdSlot> AdNetwork::CreateSlot(AdKind kind, std::string adUnitId) {
  auto slot = std::make_shared<AdSlot>(kind, std::move(adUnitId));
  slot->Network = this;
  // Slots are held weakly, so expired entries are swept out here to keep the list from growing
  // with each advert ever created.
  std::erase_if(slots_, [](const std::weak_ptr<AdSlot>& weak) { return weak.expired(); });
  slots_.push_back(slot);
  return slot;
}

int64_t AdNetwork::Now() const { return Engine::Clock().RealTimeNanos; }

void AdNetwork::Post(NoticeKind kind, const std::shared_ptr<AdSlot>& slot, std::string text, double amount) {
  assert(std::this_thread::get_id() == mainThread_ && "the advert network is used from the main thread only");
  queue_.push_back({kind, slot, std::move(text), amount, {}});
}

// Only an Empty slot starts a load. A slot already Loaded keeps its advert and its old request,
// even if another ad unit id is passed.
void AdNetwork::Load(const std::shared_ptr<AdSlot>& slot, const AdRequest& request, const std::string& adUnitId) {
  switch (slot->State) {
    case AdState::Destroyed:
      Log::Info("[{0}] LoadAd ignored: the {1} has been destroyed", Label(*slot), slot->KindName());
      return;
    case AdState::Loading:
      Log::Info("[{0}] LoadAd ignored: the {1} is already loading", Label(*slot), slot->KindName());
      return;
    case AdState::Showing:
      Log::Info("[{0}] LoadAd ignored: the {1} is on screen", Label(*slot), slot->KindName());
      return;
    case AdState::Loaded:
      // Nothing new is fetched; the caller is told again that its advert is there.
      Post(NoticeKind::Loaded, slot);
      return;
    case AdState::Empty:
      break;
  }
  slot->AdUnitId = adUnitId;
  slot->State = AdState::Loading;
  slot->Request = request;
  // Orders loads that fall due at the same nanosecond; see the sort in FinishDueLoads.
  slot->LoadSequence = ++loadCounter_;
  slot->LoadDueNanos = Now() + Nanos(config_->LoadDelaySeconds);
  // A missing id fails like any other load: after the delay and through a FailedToLoad notice, not
  // at once.
  if (adUnitId.empty()) {
    slot->LoadFails = true;
    slot->LoadErrorText = "Invalid request: no ad unit id";
  } else {
    slot->LoadFails = config_->LoadsFail;
    slot->LoadErrorText = config_->LoadErrorText;
  }
}

void AdNetwork::Show(const std::shared_ptr<AdSlot>& slot) {
  if (slot->State != AdState::Loaded) {
    const char* why = slot->State == AdState::Destroyed ? "has been destroyed"
                      : slot->State == AdState::Showing ? "is already on screen"
                                                        : "has not loaded";
    Log::Info("[{0}] Show ignored: the {1} {2}", Label(*slot), slot->KindName(), why);
    return;
  }
  // The refused slot stays Loaded, so it can still be shown once the other advert has gone.
  if (showing_) {
    Log::Info("[{0}] Show ignored: another advert is on screen", Label(*slot));
    return;
  }
  const AdNetworkConfig& config = *config_;
  slot->State = AdState::Showing;
  slot->ShownAtNanos = Now();
  // A slot is reused for later showings, so the marks of the previous one must be cleared or the
  // next video would give no reward.
  slot->Rewarded = false;
  slot->LeftApplication = false;
  if (slot->Kind == AdKind::Interstitial) {
    slot->ShowLengthNanos = Nanos(config.AdDisplaySeconds);
    slot->SkipsHeadless = false;
  } else {
    slot->ShowLengthNanos = Nanos(config.RewardedVideoSeconds);
    slot->SkipsHeadless = !config.RewardedVideoCompletes;
    // A length of time from ShownAtNanos, not a clock time. It is capped at the video's length: a
    // skip at 40 s in a 30 s video happens at 30 s.
    slot->SkipAtNanos = std::min(Nanos(config.RewardedSkipSeconds), slot->ShowLengthNanos);
    slot->RewardType = config.RewardType;
    slot->RewardAmount = config.RewardAmount;
  }
  showing_ = slot;
  overlay_.Open(slot->Kind, TitleFor(*slot), DetailFor(*slot), Time::ToSeconds(slot->ShowLengthNanos));
  Post(NoticeKind::Opening, slot);
  if (slot->Kind == AdKind::RewardedVideo) Post(NoticeKind::Started, slot);
}

// Takes an advert off the screen without a Closed notice. Repeated calls do nothing.
void AdNetwork::Destroy(const std::shared_ptr<AdSlot>& slot) {
  if (slot->State == AdState::Destroyed) return;
  if (showing_ == slot) {
    showing_.reset();
    overlay_.Hide();
  }
  // Reaches only notices still in queue_; those Deliver has already moved into its batch are
  // dropped there by the Destroyed check.
  std::erase_if(queue_, [&slot](const Notice& notice) { return notice.Target.lock() == slot; });
  slot->MarkDestroyed();
}

void AdNetwork::OnFrameBegin() {
  const int64_t now = Now();
  FinishDueLoads(now);
  AdvanceShowing(now);
  Deliver();
}

void AdNetwork::FinishDueLoads(int64_t now) {
  std::vector<std::shared_ptr<AdSlot>> due;
  for (auto& weak : slots_)
    if (auto slot = weak.lock(); slot && slot->State == AdState::Loading && slot->LoadDueNanos <= now)
      due.push_back(std::move(slot));
  // After a long frame several loads can be due together. They are reported by due time, then in
  // the order they were requested, whereas slots_ is in order of creation.
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a->LoadDueNanos != b->LoadDueNanos ? a->LoadDueNanos < b->LoadDueNanos : a->LoadSequence < b->LoadSequence;
  });
  for (auto& slot : due) {
    if (slot->LoadFails) {
      slot->State = AdState::Empty;
      Post(NoticeKind::FailedToLoad, slot, slot->LoadErrorText);
    } else {
      slot->State = AdState::Loaded;
      Post(NoticeKind::Loaded, slot);
    }
  }
}

void AdNetwork::AdvanceShowing(int64_t now) {
  if (!showing_) return;
  std::shared_ptr<AdSlot> slot = showing_;
  const int64_t elapsed = now - slot->ShownAtNanos;
  // Stops at zero, as a windowed advert stays up after its countdown: 7 s into a 5 s advert shows
  // 0, not -2.
  overlay_.SetSecondsLeft(Time::ToSeconds(std::max<int64_t>(0, slot->ShowLengthNanos - elapsed)));
  if (slot->Kind == AdKind::Interstitial) {
    if (!windowShown_ && elapsed >= slot->ShowLengthNanos) Close(slot);
    return;
  }
  // A skipped video closes here without reaching the reward below.
  if (!windowShown_ && slot->SkipsHeadless) {
    if (elapsed >= slot->SkipAtNanos) Close(slot);
    return;
  }
  // With a window the video stays on screen past its end, so the flag keeps the reward from being
  // posted again each frame. Closing it earlier brings no reward.
  if (!slot->Rewarded && elapsed >= slot->ShowLengthNanos) {
    slot->Rewarded = true;
    Post(NoticeKind::Rewarded, slot, slot->RewardType, slot->RewardAmount);
  }
  // Without a window Rewarded and Closed are queued in the same frame, in that order.
  if (!windowShown_ && slot->Rewarded) Close(slot);
}

// The slot is Empty before the Closed notice is delivered, so a handler can load the next advert
// straight away.
void AdNetwork::Close(std::shared_ptr<AdSlot> slot) {
  slot->State = AdState::Empty;
  showing_.reset();
  overlay_.Hide();
  Post(NoticeKind::Closed, slot);
}

void AdNetwork::CloseClicked() {
  if (showing_) Close(showing_);
}

void AdNetwork::PanelClicked() {
  // A click on a rewarded video's panel follows its advert out of the game (once a showing);
  // nothing is opened, the game only hears of it.
  if (!showing_ || showing_->Kind != AdKind::RewardedVideo || showing_->LeftApplication) return;
  showing_->LeftApplication = true;
  Post(NoticeKind::LeftApplication, showing_);
}

void AdNetwork::Deliver() {
  std::vector<Notice> batch;
  // Handlers may post or destroy while the loop runs; swapping leaves them a separate queue to
  // change, so the batch being walked stays intact.
  batch.swap(queue_);
  for (const Notice& notice : batch) {
    if (notice.Kind == NoticeKind::Initialized) {
      // Set before the callback, which therefore already sees IsInitialized as true.
      initialized_ = true;
      if (!notice.Callback) continue;
      try {
        notice.Callback();
      } catch (const std::exception& e) {
        Log::Error("Advert network initialisation handler failed: {0}", e.what());
      } catch (...) {
        Log::Error("Advert network initialisation handler failed");
      }
      continue;
    }
    // Held for the whole call: a handler may delete the handle it was reached through.
    std::shared_ptr<AdSlot> slot = notice.Target.lock();
    // An earlier handler in this batch may have destroyed the slot or released its last owner.
    if (!slot || slot->State == AdState::Destroyed) continue;
    // Caught for each notice, so one failing handler does not cost the others their notifications.
    try {
      Raise(*slot, notice);
    } catch (const std::exception& e) {
      Log::Error("[{0}] {1} notification handler failed: {2}", Label(*slot), slot->KindName(), e.what());
    } catch (...) {
      Log::Error("[{0}] {1} notification handler failed", Label(*slot), slot->KindName());
    }
  }
}

// Text holds the error for FailedToLoad and the reward type for Rewarded.
void AdNetwork::Raise(AdSlot& slot, const Notice& notice) {
  switch (notice.Kind) {
    case NoticeKind::Loaded:
      slot.OnAdLoaded.Invoke();
      break;
    case NoticeKind::FailedToLoad:
      slot.OnAdFailedToLoad.Invoke(notice.Text);
      break;
    case NoticeKind::Opening:
      slot.OnAdOpening.Invoke();
      break;
    case NoticeKind::Started:
      slot.OnAdStarted.Invoke();
      break;
    case NoticeKind::Rewarded:
      slot.OnAdRewarded.Invoke(notice.Text, notice.Amount);
      break;
    case NoticeKind::LeftApplication:
      slot.OnAdLeftApplication.Invoke();
      break;
    case NoticeKind::Closed:
      slot.OnAdClosed.Invoke();
      break;
    case NoticeKind::Initialized:
      break;
  }
}

}  // namespace sk
