#pragma once
// The two kinds of advert the network serves.
namespace sk {

enum class AdKind {
  Interstitial,   // a full-screen advert closed by the player once its countdown has run out
  RewardedVideo,  // a video that rewards the player for watching it to the end
};

}  // namespace sk
