// The command line refuses what the run cannot honour, with a message and a failing exit, and a
// run whose report or screenshot cannot be written fails at the end instead of claiming success.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/store/Store.h"

namespace {

struct GameRun {
  int Exit = 0;
  std::string Output;
};

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/skidline-cli-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs the game headless on the empty test scene with the given arguments.
  GameRun Game(const std::string& arguments) const {
    const std::string out = folder_ + "/out.txt";
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \"") + SKIDLINE_BINARY +
                                "\" --headless " + arguments + " > \"" + out + "\" 2>&1";
    const int status = std::system(command.c_str());
    GameRun run;
    run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::ifstream file(out);
    run.Output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return run;
  }
  std::string folder_;
};

TEST_F(CommandLine, RefusesWhatItCannotHonourWithAMessage) {
  struct Case {
    const char* Arguments;
    const char* Message;  // a part of what it prints
  };
  const Case cases[] = {
      {"--seconds nan", "not a finite number"},
      {"--seconds inf", "not a finite number"},
      {"--seconds 1e300", "outside"},
      {"--seconds -1", "outside"},
      {"--seconds soon", "not a number"},
      {"--frame-time 1e-9", "outside"},
      {"--frame-time 0", "outside"},
      {"--frame-time nan", "not a finite number"},
      {"--scene \"\"", "an empty name"},
      {"--prefs \"\"", "an empty name"},
      {"--report \"\"", "an empty file name"},
      {"--report /", "is a folder"},
      {"--screenshot /proc/version/shot.png", "is not below a folder"},
      {"--scene no_such_scene --seconds 0.1 --prefs :memory:", "no scene \"no_such_scene\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments);
    const GameRun run = Game(c.Arguments);
    EXPECT_NE(run.Exit, 0);
    EXPECT_NE(run.Output.find(c.Message), std::string::npos) << run.Output;
  }
}

TEST_F(CommandLine, AReportOrScreenshotThatCannotBeWrittenFailsTheRun) {
  const GameRun report = Game("--scene empty_test --seconds 0.1 --prefs :memory: --report /dev/full");
  EXPECT_NE(report.Exit, 0);
  EXPECT_NE(report.Output.find("cannot write the report to /dev/full"), std::string::npos) << report.Output;

  const GameRun shot = Game("--scene empty_test --seconds 0.1 --prefs :memory: --screenshot /dev/full");
  EXPECT_NE(shot.Exit, 0);
  EXPECT_NE(shot.Output.find("cannot write '/dev/full'"), std::string::npos) << shot.Output;
}

// A stored text that is not UTF-8 (a store written by something else, a damaged disk) reaches
// the report as U+FFFD; the report is still written whole.
TEST_F(CommandLine, TheReportHoldsAStoredTextThatIsNotUtf8) {
  const std::string prefs = folder_ + "/prefs.db";
  {
    sk::Store store;
    ASSERT_TRUE(store.Open(prefs));
    store.SetString("PlayerName", std::string("Ren\xe9\xff"));
  }
  const std::string reportPath = folder_ + "/report.json";
  const GameRun run =
      Game("--scene empty_test --seconds 0.1 --prefs \"" + prefs + "\" --report \"" + reportPath + "\"");
  ASSERT_EQ(run.Exit, 0) << run.Output;
  const nlohmann::json report = nlohmann::json::parse(std::ifstream(reportPath));
  EXPECT_EQ(report["prefs"]["PlayerName"], "Ren\xef\xbf\xbd\xef\xbf\xbd");
}

// An input map with a byte that is not UTF-8: the map is refused with an error line that
// quotes the byte, and the report still holds that line.
TEST_F(CommandLine, TheReportHoldsAnErrorLineQuotingABadByte) {
  const std::filesystem::path assets = folder_ + "/assets";
  std::filesystem::copy(SKIDLINE_ASSET_DIR, assets, std::filesystem::copy_options::recursive);
  std::ofstream(assets / "resources/input.json", std::ios::binary) << "{\"Axes\": [{\"Name\": \"Vert\xff\"}]}";
  const std::string reportPath = folder_ + "/report.json";
  const GameRun run = Game("--scene empty_test --seconds 0.1 --prefs :memory: --assets \"" + assets.string() +
                           "\" --report \"" + reportPath + "\"");
  ASSERT_EQ(run.Exit, 0) << run.Output;
  const nlohmann::json report = nlohmann::json::parse(std::ifstream(reportPath));
  ASSERT_GE(report["log"]["errors"].get<int>(), 1);
  EXPECT_NE(report["log"]["lastErrors"].dump().find("input.json"), std::string::npos) << report["log"].dump();
}

}  // namespace
