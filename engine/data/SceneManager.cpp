/*
 * Keeps the table of loadable scenes and carries each request through to a switched scene.
 * LoadScene and LoadSceneAsync only append to pending_; OnFrameEnd takes the newest entry and
 * drops the rest. A plain request then runs LoadSceneNow in one go, while an asynchronous one is
 * put back between its stages and needs at least two calls of OnFrameEnd. Both paths end in
 * Switch, reached only after PrepareScene has succeeded.
 */
#include "engine/data/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/data/JsonFile.h"
#include "engine/data/LoadError.h"
#include "engine/scene/Engine.h"

namespace sk {

SceneManager* SceneManager::Current() { return Engine::Exists() ? Engine::Get().GetModule<SceneManager>() : nullptr; }

// Entries gather in a local list that replaces entries_ only after the last one has passed, so a
// malformed file leaves the previous list in place.
bool SceneManager::LoadBuildList(const std::string& relativePath) {
  try {
    Json list = JsonFile::ReadAsset(relativePath);
    if (!list.is_object() || !list.contains("scenes") || !list["scenes"].is_array())
      throw LoadError(relativePath + ": expected {\"scenes\": [{\"name\": ..., \"path\": ...}]}");
    std::vector<Entry> entries;
    for (size_t i = 0; i < list["scenes"].size(); ++i) {
      const Json& item = list["scenes"][i];
      const std::string where = relativePath + ": scenes[" + std::to_string(i) + "]";
      if (!item.is_object() || !item.contains("path") || !item["path"].is_string() || item["path"].empty())
        throw LoadError(where + ": every scene needs a \"path\"");
      Entry entry;
      entry.Path = item["path"].get<std::string>();
      // The path stands in for a missing name and takes part in the duplicate check: an unnamed
      // entry with path "a.json" clashes with an earlier one named "a.json".
      entry.Name = entry.Path;
      if (item.contains("name")) {
        if (!item["name"].is_string() || item["name"].get_ref<const std::string&>().empty())
          throw LoadError(where + ": name: expected a scene name (a text)");
        entry.Name = item["name"].get<std::string>();
      }
      // A name is how a scene is asked for: two of the same would load whichever comes first.
      for (const Entry& earlier : entries)
        if (earlier.Name == entry.Name)
          throw LoadError(where + ": name: \"" + entry.Name + "\" is already the name of another scene");
      entries.push_back(std::move(entry));
    }
    entries_ = std::move(entries);
    return true;
  } catch (const LoadError& e) {
    Log::Error("{0}", e.what());
    return false;
  }
}

// Names are tried first, so a scene named "3" wins over index 3. The digit and length checks keep
// std::stoi within 0 to 99999, where it cannot throw. With 11 entries, "10" gives 10 and "11"
// gives -1.
int SceneManager::IndexOf(const std::string& nameOrIndex) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].Name == nameOrIndex) return static_cast<int>(i);
  if (!nameOrIndex.empty() && nameOrIndex.find_first_not_of("0123456789") == std::string::npos &&
      nameOrIndex.size() < 6) {
    int index = std::stoi(nameOrIndex);
    if (index < static_cast<int>(entries_.size())) return index;
  }
  return -1;
}

int SceneManager::ActiveIndex() const { return Engine::Get().ActiveScene().BuildIndex(); }

// The new scene must be in place before StartIn, which moves the prepared objects into it and runs
// their Awake. The history entry is added before that too, so an Awake that reads History() finds
// its own scene last.
bool SceneManager::Switch(int index, PreparedObjects& prepared, const std::string& name) {
  Engine& engine = Engine::Get();
  engine.ReplaceActiveScene(std::make_unique<Scene>(name, index));
  history_.push_back({index, name, Time::ToSeconds(engine.Clock().FrameTimeNanos)});
  prepared.StartIn(engine.ActiveScene());
  Log::Info("Loaded scene {0} \"{1}\"", index, name);
  return true;
}

bool SceneManager::LoadSceneNow(int index) {
  if (Engine::Get().InFrame()) {
    // Tearing the scene down under the component that asked would pull it from under its own
    // call: the load waits for the end of the frame instead.
    Log::Warning("scene {0} requested during a frame: it is loaded at the end of the frame", index);
    // True here only means queued: a bad index or a broken file shows up later, in LastError().
    LoadScene(index);
    return true;
  }
  if (index < 0 || index >= SceneCount()) {
    lastError_ = "no scene with build index " + std::to_string(index);
    Log::Error("{0}", lastError_);
    return false;
  }
  PreparedObjects prepared;
  std::string name, error;
  if (!SceneLoader::PrepareScene(entries_[index].Path, prepared, name, error)) {
    lastError_ = error;
    Log::Error("{0}", error);
    return false;
  }
  // The scene takes its name from the build list; the one PrepareScene read from the file is not
  // used.
  return Switch(index, prepared, entries_[index].Name);
}

void SceneManager::LoadScene(int index) {
  Pending pending;
  pending.Index = index;
  pending.Progress = std::make_shared<AsyncLoad>();
  pending_.push_back(std::move(pending));
}

void SceneManager::LoadScene(const std::string& name) {
  int index = IndexOf(name);
  if (index < 0) {
    lastError_ = "no scene named \"" + name + "\" in the build list";
    Log::Error("{0}", lastError_);
    return;
  }
  LoadScene(index);
}

// The index is not checked here; a bad one reaches the caller through Failed and Error.
std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(int index) {
  auto progress = std::make_shared<AsyncLoad>();
  Pending pending;
  pending.Index = index;
  pending.Progress = progress;
  pending.Stage = 1;  // 1: read and build next frame, 2: switch the frame after
  pending_.push_back(std::move(pending));
  return progress;
}

void SceneManager::OnFrameEnd() {
  if (pending_.empty()) return;
  // Only the latest request counts, like the last call of a frame winning. The others are
  // finished as failed, so nobody waits on them forever.
  Pending request = std::move(pending_.back());
  pending_.pop_back();
  for (auto& dropped : pending_) *dropped.Progress = {1.0f, true, true, "superseded by a later scene load"};
  // Emptied before any switch, so a LoadScene called from an Awake of the new scene stays queued
  // for a later call.
  pending_.clear();
  auto& progress = *request.Progress;
  if (request.Stage == 0) {
    bool ok = LoadSceneNow(request.Index);
    progress.Progress = 1.0f;
    progress.IsDone = true;
    progress.Failed = !ok;
    progress.Error = ok ? "" : lastError_;
    return;
  }
  if (request.Stage == 1) {
    if (request.Index < 0 || request.Index >= SceneCount()) {
      lastError_ = "no scene with build index " + std::to_string(request.Index);
      Log::Error("{0}", lastError_);
      progress = {1.0f, true, true, lastError_};
      return;
    }
    std::string error;
    if (!SceneLoader::PrepareScene(entries_[request.Index].Path, request.Prepared, request.Name, error)) {
      lastError_ = error;
      Log::Error("{0}", error);
      progress = {1.0f, true, true, error};
      return;
    }
    progress.Progress = 0.9f;
    request.Stage = 2;
    pending_.push_back(std::move(request));
    return;
  }
  // A held scene goes back into the list each time, so a newer request still supersedes it.
  if (!progress.AllowSceneActivation) {
    pending_.push_back(std::move(request));
    return;
  }
  Switch(request.Index, request.Prepared, entries_[request.Index].Name);
  progress.Progress = 1.0f;
  progress.IsDone = true;
}

}  // namespace sk
