#pragma once
// The scene manager: the build list (assets/build.json: index 0 the garage, 1-10 the levels,
// then test scenes) and loading a scene by index or name, replacing the current one. Loads
// happen at the end of the frame that asked for them; a scene that fails to load leaves the
// current one running and the failure in the log and in LastError().
#include <memory>
#include <string>
#include <vector>

#include "engine/data/SceneLoader.h"
#include "engine/scene/EngineModule.h"

namespace sk {

// Progress of an asynchronous load; shared by the caller and the manager.
struct AsyncLoad {
  float Progress = 0.0f;  // 0..1; 1 when done
  bool IsDone = false;
  bool Failed = false;
  std::string Error;
  // False holds a built scene back at progress 0.9 until it is set again (a loading screen
  // that wants its bar to reach the end first); the switch follows at that frame's end.
  bool AllowSceneActivation = true;
};

class SceneManager : public EngineModule {
 public:
  struct Entry {
    std::string Name;
    std::string Path;
  };
  // A scene that was switched in during the run, and the game time it began at.
  struct Loaded {
    int Index = -1;
    std::string Name;
    double GameTime = 0.0;
  };

  static SceneManager* Current();

  // Reads the build list; false with an error line when it is missing or malformed.
  bool LoadBuildList(const std::string& relativePath = "build.json");
  void SetBuildList(std::vector<Entry> entries) { entries_ = std::move(entries); }
  const std::vector<Entry>& BuildList() const { return entries_; }
  int SceneCount() const { return static_cast<int>(entries_.size()); }
  // Index of a scene by name or by its number as text; -1 when there is none.
  int IndexOf(const std::string& nameOrIndex) const;

  // Loads now (outside a frame: start-up, tests). False when it failed; the current scene stays.
  // Asked during a frame, it waits for the end of the frame like LoadScene.
  bool LoadSceneNow(int index);
  // Asks for a load at the end of this frame.
  void LoadScene(int index);
  void LoadScene(const std::string& name);
  // Loads over the next frames: reading, building, then switching; progress reaches 1.
  std::shared_ptr<AsyncLoad> LoadSceneAsync(int index);

  int ActiveIndex() const;
  // Every scene switched in so far, in order.
  const std::vector<Loaded>& History() const { return history_; }
  const std::string& LastError() const { return lastError_; }

  void OnFrameEnd() override;

 private:
  struct Pending {
    int Index = -1;
    std::shared_ptr<AsyncLoad> Progress;
    int Stage = 0;
    PreparedObjects Prepared;
    std::string Name;
  };
  bool Switch(int index, PreparedObjects& prepared, const std::string& name);

  std::vector<Entry> entries_;
  std::vector<Pending> pending_;
  std::vector<Loaded> history_;
  std::string lastError_;
};

}  // namespace sk
