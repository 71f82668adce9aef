#include "game/ReportSections.h"

// The scenes of this build have no cars yet: the player section is null and no AI driver is
// listed. The vehicle and driver code fills these in as it arrives.
nlohmann::json ReportSections::Player() { return nullptr; }

nlohmann::json ReportSections::AiDrivers() { return nlohmann::json::array(); }
