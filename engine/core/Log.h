#pragma once
// The engine log: error and information lines, formatted with fmt's positional
// placeholders ("[{0}] VehicleSFX without VehicleController in parent"). Tests capture the
// lines and assert on them; the headless runner counts the errors for its report.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

namespace sk {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel Level;
  std::string Text;
};

class Log {
 public:
  // The one log of the process.
  static Log& Get();

  template <typename... Args>
  static void Error(fmt::format_string<Args...> format, Args&&... args) {
    Get().Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Warning(fmt::format_string<Args...> format, Args&&... args) {
    Get().Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Info(fmt::format_string<Args...> format, Args&&... args) {
    Get().Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
  }

  void Write(LogLevel level, std::string text);

  // Whether lines are echoed to stderr (errors and warnings) / stdout (information).
  bool Echo = true;
  // Every line is also kept here (bounded) so reports and tests can read them.
  const std::vector<LogLine>& Lines() const { return lines_; }
  int ErrorCount() const { return errorCount_; }
  // The last few error texts, oldest first.
  std::vector<std::string> LastErrors(size_t count) const;
  void Clear();

  // Extra listeners (the debug overlay, tests).
  int AddListener(std::function<void(const LogLine&)> listener);
  void RemoveListener(int token);

 private:
  std::vector<LogLine> lines_;
  int errorCount_ = 0;
  int nextToken_ = 1;
  std::vector<std::pair<int, std::function<void(const LogLine&)>>> listeners_;
};

// Collects the lines written while it lives; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  std::vector<std::string> Errors() const;
  bool Contains(const std::string& fragment) const;

 private:
  std::vector<LogLine> lines_;
  int token_;
  bool oldEcho_;
};

}  // namespace sk
