#pragma once
// The speedometer of the driving screen: a round dark dial at the top centre
// (the bottom centre is where the chase view puts the car, and the thumbs
// have the corners), a ring of segments that light up with speed, the speed
// in large type and "km/h" under it. It comes with its DrivingDisplay on the
// canvas, wired to the car and its camera.
namespace talmesa {

class DrivingDisplay;
class GameObject;
class Scene;

// `get_out_button` may be null (the game wires its own later).
DrivingDisplay& make_driving_display(Scene& scene, GameObject& canvas, GameObject& car, GameObject& car_camera,
                                     GameObject* get_out_button = nullptr);

}  // namespace talmesa
