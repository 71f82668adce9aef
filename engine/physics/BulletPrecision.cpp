/*
 * Finds out whether the loaded Bullet library uses the same scalar size as this program.
 * LibraryScalarBytes probes the process for two mangled names, and Matches and Describe build on
 * its answer.
 */
#include "engine/physics/BulletPrecision.h"

#include <LinearMath/btScalar.h>
#include <dlfcn.h>
#include <fmt/format.h>

namespace sk {

static_assert(sizeof(btScalar) == (SKIDLINE_BULLET_DOUBLE ? 8 : 4),
              "Bullet headers are compiled with a precision other than the library's (pkg-config bullet)");

namespace {
constexpr const char* SingleSymbol = "_ZN11btRigidBody10setDampingEff";  // setDamping(float, float)
constexpr const char* DoubleSymbol = "_ZN11btRigidBody10setDampingEdd";  // setDamping(double, double)
}  // namespace

int BulletPrecision::ProgramScalarBytes() { return static_cast<int>(sizeof(btScalar)); }

int BulletPrecision::LibraryScalarBytes() {
  const bool single = dlsym(RTLD_DEFAULT, SingleSymbol) != nullptr;
  const bool dual = dlsym(RTLD_DEFAULT, DoubleSymbol) != nullptr;
  // Only one of the two names settles the precision. Finding both or neither gives 0, which
  // Matches lets pass and Describe prints as unknown.
  if (single && !dual) return 4;
  if (dual && !single) return 8;
  return 0;
}

bool BulletPrecision::Matches() {
  const int library = LibraryScalarBytes();
  return library == 0 || library == ProgramScalarBytes();
}

std::string BulletPrecision::Describe() {
  const int library = LibraryScalarBytes();
  return fmt::format("Bullet {0}: program btScalar {1} bytes, library {2}", btGetVersion(), ProgramScalarBytes(),
                     library == 0 ? std::string("unknown") : fmt::format("{0} bytes", library));
}

}  // namespace sk
