#pragma once
// Bullet is built either in single or in double precision, and its headers must be compiled
// the same way: btScalar's size changes the layout of every Bullet class, so a mismatch can link
// and then corrupt memory. The build takes the precision from pkg-config (SKIDLINE_BULLET_DOUBLE)
// and a static_assert holds the headers to it. At run time the loaded library is checked by the
// mangled name of a member function that takes btScalar arguments: btRigidBody::setDamping is
// exported as ..."Eff" by a single-precision library and as ..."Edd" by a double one, and only
// the one matching this program's btScalar may be present.
#include <string>

namespace sk {

class BulletPrecision {
 public:
  // Bytes of btScalar in this program (4 or 8).
  static int ProgramScalarBytes();
  // Bytes of btScalar in the loaded library: 4, 8, or 0 when it cannot be told (a static build).
  static int LibraryScalarBytes();
  // True unless the loaded library is known to differ from the program.
  static bool Matches();
  // One line for the log: Bullet's version and both precisions.
  static std::string Describe();
};

}  // namespace sk
