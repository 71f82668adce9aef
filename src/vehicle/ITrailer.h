#pragma once
// What a car needs of a vehicle it tows: hitching it to the car, and releasing it. The trailer
// (a VehicleController) implements it; the car finds it on the rigid body of a hitch trigger it
// touches.
class CarController;

class ITrailer {
 public:
  virtual ~ITrailer() = default;

  // Hitches the trailer to car, or releases it when car is null. Called by the car only.
  virtual void ConnectVehicle(CarController* car) = 0;
};
