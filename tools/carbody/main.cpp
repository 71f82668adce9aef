// carbody BODY.json... [--assets DIR]: makes each car body's meshes and template from its
// numbers (see CarBodyParams.h) and writes them below the assets folder.
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CarBodyGenerator.h"
#include "CarBodyWriter.h"

int main(int argc, char** argv) {
  std::string assets = SKIDLINE_ASSET_DIR;
  std::vector<std::string> bodies;
  // All arguments are read before any body is made, so --assets applies to every body wherever it
  // stands; the last one given wins.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A trailing --assets has no value to take, so it falls to the next branch and ends with the
    // usage and code 2.
    if (arg == "--assets" && i + 1 < argc)
      assets = argv[++i];
    else if (arg == "--help" || arg.starts_with("--")) {
      std::printf("usage: carbody BODY.json... [--assets DIR]\n");
      return arg == "--help" ? 0 : 2;
    } else
      bodies.push_back(arg);
  }
  if (bodies.empty()) {
    std::fprintf(stderr, "carbody: no body file given\n");
    return 2;
  }
  for (const std::string& path : bodies) {
    try {
      std::ifstream in(path);
      if (!in) throw std::runtime_error("cannot read the file");
      const CarBodyParams params = CarBodyParams::FromJson(nlohmann::json::parse(in));
      const CarBodyModel model = CarBodyGenerator::Generate(params);
      std::string error;
      // Thrown so that a failed write is reported with the body's path, like a parse error.
      if (!CarBodyWriter::Write(params, model, assets, error)) throw std::runtime_error(error);
      std::printf("%s: shell %zu vertices, %zu panels, %zu windows, %zu lights\n", params.Name.c_str(),
                  model.Shell.VertexCount(), model.Panels.size(), model.Windows.size(), model.Lenses.size());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "carbody: %s: %s\n", path.c_str(), e.what());
      // Stops at the first body that fails; those before it stay written.
      return 1;
    }
  }
  return 0;
}
