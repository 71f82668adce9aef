/*
 * Write counts an error, echoes the line if asked, stores it and then hands it to the listeners.
 * LogCapture is one such listener: it copies lines into its own list, so trimming or clearing the
 * log does not take them away.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace sk {

namespace {
constexpr size_t MaxKeptLines = 4096;
}

Log& Log::Get() {
  static Log log;
  return log;
}

void Log::Write(LogLevel level, std::string text) {
  // Counted apart from lines_, so the total still includes errors whose lines have been trimmed.
  if (level == LogLevel::Error) ++errorCount_;
  if (Echo) {
    FILE* out = level == LogLevel::Info ? stdout : stderr;
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(out, "%s%s\n", prefix, text.c_str());
  }
  // Dropping the oldest 2048 lines at once means the costly shift at the front is not repeated on
  // every write.
  if (lines_.size() >= MaxKeptLines) lines_.erase(lines_.begin(), lines_.begin() + MaxKeptLines / 2);
  lines_.push_back({level, std::move(text)});
  // Listeners may remove themselves while being called; iterate over a copy.
  auto listeners = listeners_;
  for (auto& [token, listener] : listeners) listener(lines_.back());
}

std::vector<std::string> Log::LastErrors(size_t count) const {
  std::vector<std::string> result;
  // Walks from the newest line back and inserts at the front, so errors A, B, C with count 2 give
  // B, C.
  for (auto it = lines_.rbegin(); it != lines_.rend() && result.size() < count; ++it)
    if (it->Level == LogLevel::Error) result.insert(result.begin(), it->Text);
  return result;
}

void Log::Clear() {
  lines_.clear();
  errorCount_ = 0;
}

int Log::AddListener(std::function<void(const LogLine&)> listener) {
  int token = nextToken_++;
  listeners_.emplace_back(token, std::move(listener));
  return token;
}

void Log::RemoveListener(int token) {
  std::erase_if(listeners_, [token](const auto& entry) { return entry.first == token; });
}

LogCapture::LogCapture() : oldEcho_(Log::Get().Echo) {
  // The listener holds this object's address, so the destructor must remove it.
  token_ = Log::Get().AddListener([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { Log::Get().RemoveListener(token_); }

std::vector<std::string> LogCapture::Errors() const {
  std::vector<std::string> result;
  for (const auto& line : lines_)
    if (line.Level == LogLevel::Error) result.push_back(line.Text);
  return result;
}

bool LogCapture::Contains(const std::string& fragment) const {
  for (const auto& line : lines_)
    if (line.Text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace sk
