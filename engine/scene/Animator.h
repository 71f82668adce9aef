#pragma once
// Plays simple pose animations of its object driven by named bool parameters. Each track
// belongs to one parameter: while the parameter is true the object eases towards the track's
// offset from its rest pose (position added, Euler rotation applied after the rest rotation,
// scale multiplied), and back to rest when it turns false. Tracks of different parameters add
// up. The rest pose is the object's local pose when the animator first runs.
//
//   {"type": "Animator", "Parameters": [{"Name": "IsBroken", "Value": false}],
//    "Tracks": [{"Parameter": "IsBroken", "Position": [0, -0.01, 0], "Rotation": [12, 0, 0],
//                "Speed": 6}]}
//
// Parameters are found by name or by the number StringToHash gives for the name; setting one
// that was not authored does nothing, so one animator serves objects that use only some of
// the parameters.
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace sk {

class Animator : public Component {
 public:
  struct Parameter {
    std::string Name;
    bool Value = false;
    static void Reflect(Reflector<Parameter>& r) {
      r.Field("Name", &Parameter::Name);
      r.Field("Value", &Parameter::Value);
    }
  };
  struct Track {
    std::string Parameter;
    Vec3 Position{0.0f};  // m, in the parent's space
    Vec3 Rotation{0.0f};  // Euler degrees
    Vec3 Scale{1.0f};     // factors
    float Speed = 4.0f;   // 1/s: a change takes about 1/Speed seconds; 0 or less: at once
    static void Reflect(Reflector<Track>& r) {
      r.Field("Parameter", &Track::Parameter);
      r.Field("Position", &Track::Position);
      r.Field("Rotation", &Track::Rotation);
      r.Field("Scale", &Track::Scale);
      r.Field("Speed", &Track::Speed);
    }
  };

  std::vector<Parameter> Parameters;
  std::vector<Track> Tracks;

  // The same number for the same name, for looking a parameter up without the text.
  static int StringToHash(const std::string& name);

  void SetBool(const std::string& name, bool value);
  void SetBool(int id, bool value);
  // false for a parameter that does not exist.
  bool GetBool(const std::string& name) const;
  bool GetBool(int id) const;
  // How far a track has gone towards its offset, 0 … 1.
  float TrackWeight(size_t track) const { return track < weights_.size() ? weights_[track] : 0.0f; }

  void Start() override;
  void Update() override;

  static void Reflect(Reflector<Animator>& r);

 private:
  Parameter* Find(int id);
  const Parameter* Find(int id) const;
  void CaptureRest();
  void ApplyPose();

  std::vector<float> weights_;
  Vec3 restPosition_{0.0f};
  Quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 restScale_{1.0f};
  bool hasRest_ = false;
  bool settled_ = true;
};

}  // namespace sk
