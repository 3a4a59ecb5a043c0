#include "content/people/figure_animation.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "content/people/figure.hpp"
#include "content/people/figure_meshes.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/composite_renderer.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace talmesa {

namespace {

constexpr float kTwoPi = glm::two_pi<float>();
constexpr float kPi = glm::pi<float>();

float saturate(float x) { return std::clamp(x, 0.0f, 1.0f); }
// Eases in and out with zero slope at both ends; input outside 0 to 1 is clamped first.
float smooth01(float x) {
    x = saturate(x);
    return x * x * (3.0f - 2.0f * x);
}
// Needs lo and hi to differ. With 2.2 and 4.2, the limits used for running, a speed of 3.2 gives
// 0.5.
float smooth_between(float lo, float hi, float x) { return smooth01((x - lo) / (hi - lo)); }
// Using floor keeps the result from 0 up to 1 for negative input too: -0.25 gives 0.75.
float fract(float x) { return x - std::floor(x); }
// Moves at a constant rate per second and stops exactly at the target, so weights can reach a true
// 0 or 1.
float approach(float value, float target, float rate, float dt) {
    const float step = rate * dt;
    if (value < target) return std::min(target, value + step);
    return std::max(target, value - step);
}

// How fast each named pose comes in and goes out (seconds).
struct Fade {
    float in;
    float out;
};
// Looked up by the gesture's number, so the rows must keep the order of FigureGesture.
// update_state divides by these times, so none may be zero.
constexpr std::array<Fade, kGestureCount> kFades = {{
    {0.35f, 0.35f},  // phone
    {0.35f, 0.35f},  // drink
    {0.40f, 0.40f},  // talk
    {0.30f, 0.40f},  // wave
    {0.25f, 0.35f},  // refuse
    {0.25f, 0.40f},  // scold
    {0.25f, 0.40f},  // scold_point
    {0.45f, 0.45f},  // pick_up
    {0.50f, 0.50f},  // dance_1
    {0.50f, 0.50f},  // dance_2
    {0.50f, 0.50f},  // dance_3
    {0.25f, 0.25f},  // sit
    {0.08f, 0.90f},  // fall: at once; getting up takes longer
}};

// A passer-by's cues: the pose each starts, and for how long.
struct Cue {
    std::string_view param;
    FigureGesture gesture;
    // Seconds the pose is held on, fade in included; the fade out follows. A wave of 2.2 is full
    // after 0.3 s, lets go at 2.2 s and is gone at about 2.6 s.
    float hold;
};
constexpr std::array<Cue, 7> kCues = {{
    {"hello_anim01", FigureGesture::wave, 2.2f},
    {"talk_no_anim", FigureGesture::refuse, 2.0f},
    {"angry1_anim", FigureGesture::scold, 2.6f},
    {"angry2_anim", FigureGesture::scold_point, 2.6f},
    {"drink", FigureGesture::drink, 4.5f},
    {"podbor", FigureGesture::pick_up, 1.6f},
    // Down for a couple of seconds; getting up takes the fall's fade.
    {"padenie", FigureGesture::fall, 2.2f},
}};
constexpr std::string_view kPhoneCue = "phone_look";
// Completed by one digit from 1 to 8, which bool_changed reads as the talking style.
constexpr std::string_view kTalkCue = "talk_anim0";
constexpr std::string_view kTalkStop = "talk_stop";

}  // namespace

// The bool parameter that keeps a gesture on for as long as it is true. The three literal names
// also appear in kCues, so with cues taken their pose lasts for the hold time or for as long as
// the bool stays true, whichever is longer. FigureGesture::count gives an empty name.
std::string_view gesture_param(FigureGesture g) {
    switch (g) {
        case FigureGesture::phone: return figure_params::phone;
        case FigureGesture::drink: return figure_params::drink;
        case FigureGesture::talk: return figure_params::talk;
        case FigureGesture::wave: return figure_params::wave;
        case FigureGesture::refuse: return "talk_no_anim";
        case FigureGesture::scold: return "angry1_anim";
        case FigureGesture::scold_point: return "angry2_anim";
        case FigureGesture::pick_up: return figure_params::pick_up;
        case FigureGesture::dance_1: return figure_params::dance_1;
        case FigureGesture::dance_2: return figure_params::dance_2;
        case FigureGesture::dance_3: return figure_params::dance_3;
        case FigureGesture::sit: return figure_params::sit;
        case FigureGesture::fall: return figure_params::fall;
        case FigureGesture::count: break;
    }
    return {};
}

// Looks the joints up by name once and keeps handles. A part that is not found stays null, and
// apply and detail_changed pass over it.
void FigureAnimation::bind(Animator& animator) {
    for (std::size_t i = 0; i < kFigurePartCount; ++i) {
        GameObject* o = animator.game_object().find_descendant(kFigurePartNames[i]);
        parts_[i] = o;
        part_renderers_[i] = o ? o->get_component<MeshRenderer>() : nullptr;
    }
    pose_ = rest_pose(p_);
}

// Cues act on the change of a bool rather than its state. The phone follows its bool both ways;
// the others start on true and ignore false, ending by their hold time or, for talk, by the stop
// cue.
void FigureAnimation::bool_changed(Animator& /*animator*/, std::string_view name, bool value) {
    if (!takes_cues) return;
    if (name == kPhoneCue) {
        phone_cue_ = value;
        return;
    }
    if (!value) return;
    if (name == kTalkStop) {
        talk_cue_ = false;
        return;
    }
    // The length check admits exactly one character after the prefix, so "talk_anim03" picks style
    // 3. A character outside 1 to 8 leaves the current talk as it was.
    if (name.size() == kTalkCue.size() + 1 && name.substr(0, kTalkCue.size()) == kTalkCue) {
        const int n = name.back() - '0';
        if (n >= 1 && n <= 8) {
            talk_style_ = n;
            talk_cue_ = true;
        }
        return;
    }
    for (const Cue& cue : kCues)
        if (name == cue.param) {
            Gesture& g = gestures_[static_cast<std::size_t>(cue.gesture)];
            // A repeated cue refreshes the time left instead of adding to it: with 1.0 s left of a
            // wave, another sets it to 2.2 s, not 3.2 s.
            g.hold = std::max(g.hold, cue.hold);
        }
}

static_assert(kStandInSlotCount == 4, "one stand-in renderer per colour slot");

void FigureAnimation::detail_changed(Animator& animator, DetailBand band) {
    const bool far = band == DetailBand::far;
    if (far == showing_stand_in_) return;
    if (far && !stand_in_made_) {
        // Made the first time this figure goes far: most figures near the
        // player never need one.
        const Figure* figure = animator.game_object().get_component<Figure>();
        // Leaves before any flag is set, so the next far call tries again.
        if (!figure) return;
        stand_in_made_ = true;
        FigureAssets& assets = animator.scene().system<FigureAssets>();
        for (std::size_t i = 0; i < kStandInSlotCount; ++i) {
            const auto slot = static_cast<FigureStandInSlot>(i);
            std::shared_ptr<Mesh> mesh = assets.stand_in(slot, figure->look());
            if (!mesh || mesh->triangle_count() == 0) continue;
            MeshRenderer& r = animator.game_object().add_component<MeshRenderer>(
                std::move(mesh), assets.material(figure_stand_in_color(slot, figure->look())));
            // A shadow a few pixels long is not worth its own pass.
            r.cast_shadows = false;
            stand_in_[i] = r;
            if (auto* drawn = animator.game_object().get_component<CompositeRenderer>()) drawn->add_member(r);
        }
    }
    showing_stand_in_ = far;
    // Stood upright, so the torso kept on lines up with the stand-in around it.
    if (far) apply(rest_pose(p_));
    for (std::size_t i = 0; i < kFigurePartCount; ++i)
        if (MeshRenderer* r = part_renderers_[i].get(); r && i != static_cast<std::size_t>(FigurePart::torso))
            r->set_enabled(!far);
    for (const Handle<MeshRenderer>& h : stand_in_)
        if (MeshRenderer* r = h.get()) r->set_enabled(far);
}

// Advances everything that carries over from frame to frame. It must run before the phase step and
// locomotion, which both read the speed and crouch set here.
void FigureAnimation::update_state(Animator& a, float dt) {
    time_ += dt;
    float scale = a.transform().lossy_scale().y;
    // Written as a negated test so that a NaN scale is caught along with zero and negative ones,
    // before the division below.
    if (!(scale > 1e-3f)) scale = 1.0f;
    // The speed is in world metres; strides are in the figure's own.
    const float target = std::max(0.0f, a.get_float(figure_params::speed)) / scale;
    // Closes a share of the gap that depends on dt, so the smoothing is alike at different frame
    // rates: at 60 frames a second about 18% goes per frame.
    speed_ += (target - speed_) * (1.0f - std::exp(-12.0f * dt));
    // The exponential alone would creep towards zero for a long time; the snap lets a stopped
    // figure reach exactly 0, which halts the phase and skips the walk.
    if (std::abs(speed_ - target) < 1e-4f) speed_ = target;

    // An animator without the parameter counts as standing on the ground, so simple figures need
    // not set it.
    const bool grounded = a.has_parameter(figure_params::grounded) ? a.get_bool(figure_params::grounded) : true;
    vertical_speed_ = a.get_float(figure_params::vertical_speed);
    if (a.consume_trigger(figure_params::jump))
        takeoff_ = 0.0f;
    else
        takeoff_ += dt;
    land_ += dt;
    if (!grounded) air_time_ += dt;
    if (grounded && !grounded_) {
        // A step off a kerb is not a landing; a jump or a drop is.
        if (air_time_ > 0.15f) {
            land_ = 0.0f;
            // Read before the air time is cleared below. A drop of 0.3 s gives 0.5; 0.6 s or more
            // gives the full 1.
            land_strength_ = std::clamp(air_time_ / 0.6f, 0.35f, 1.0f);
            a.fire_event(figure_events::land);
        }
        air_time_ = 0.0f;
    }
    grounded_ = grounded;
    // A jump shows its air pose at once through takeoff_, while walking off an edge waits 0.1 s,
    // so small gaps in the ground do not flicker.
    const bool airborne = !grounded && (air_time_ > 0.1f || takeoff_ < 0.3f);
    // Fully in the air pose after about 0.17 s, and out of it in half that time, so the legs are
    // back under the body soon after touching down.
    air_ = approach(air_, airborne ? 1.0f : 0.0f, airborne ? 6.0f : 12.0f, dt);
    crouch_ = approach(crouch_, a.get_bool(figure_params::crouch) ? 1.0f : 0.0f, 5.0f, dt);

    for (std::size_t i = 0; i < kGestureCount; ++i) {
        Gesture& g = gestures_[i];
        const auto which = static_cast<FigureGesture>(i);
        // Tested before the hold is counted down, so even a hold shorter than one frame switches
        // the pose on for that frame.
        const bool cued = g.hold > 0.0f || (which == FigureGesture::phone && phone_cue_) ||
                          (which == FigureGesture::talk && talk_cue_);
        g.hold = std::max(0.0f, g.hold - dt);
        const bool on = cued || a.get_bool(gesture_param(which));
        if (on != g.on) {
            g.on = on;
            // Restarts on release as well as on start, so since means time in the current state,
            // on or off.
            g.since = 0.0f;
        } else {
            g.since += dt;
        }
        const float fade = on ? kFades[i].in : kFades[i].out;
        // The weight runs linearly here and is eased where evaluate reads it. A gesture released
        // halfway fades from where it is, without a jump.
        g.weight = approach(g.weight, on ? 1.0f : 0.0f, 1.0f / fade, dt);
    }
}

// Standing still, driven by time_ alone. The ankles stay fixed while the pelvis sways over them,
// so the solved legs take up the movement and the feet do not slide.
BodyPose FigureAnimation::idle_pose() const {
    BodyPose pose = rest_pose(p_);
    const float t = time_;
    // Weight moves from leg to leg every few seconds; the chest breathes.
    const float shift = std::sin(kTwoPi * t / 7.3f);
    const float breath = std::sin(kTwoPi * t / 4.2f);
    // The hips sit 12 to 20 mm below standing height, lowest at either end of the sway, which
    // leaves the legs some bend to work with.
    pose.pelvis_position = {0.022f * shift, p_.hip_height() - 0.012f - 0.008f * std::abs(shift), 0.0f};
    pose.pelvis = tilt(0.035f * shift);
    pose.torso = tilt(-0.025f * shift) * lean(0.012f * breath);
    pose.neck = lean(0.03f);
    // Two sines of different length are multiplied, so the glances vary in size and their pattern
    // takes long to repeat; the turn stays within 0.2 radians.
    pose.head = turn(0.2f * std::sin(kTwoPi * t / 9.1f) * std::sin(kTwoPi * t / 23.0f)) * lean(-0.01f * breath);
    const float spread = p_.hip_width + 0.012f;
    pose.leg[kLeft].ankle = {-spread, p_.ankle_height, 0.02f};
    pose.leg[kRight].ankle = {spread, p_.ankle_height, -0.03f};
    for (int side : {kLeft, kRight}) {
        pose.leg[side].foot = turn(side_sign(side) * 0.15f);
        pose.leg[side].knee = glm::normalize(glm::vec3(side_sign(side) * 0.15f, 0.0f, 1.0f));
        pose.arm[side].upper = swing(0.03f) * abduct(0.085f + 0.015f * breath, side);
        pose.arm[side].lower = swing(0.15f + 0.04f * static_cast<float>(side));
        pose.arm[side].hand = swing(0.1f);
    }
    return pose;
}

// Builds the body without gestures: idle, then the walk or run blended over it, then crouch, air
// and landing on top. Besides returning a pose it updates planted_ and fires footstep events, so
// it should run once per frame.
BodyPose FigureAnimation::locomotion(Animator& a) {
    const float s = speed_;
    const float run = smooth_between(2.2f, 4.2f, s);
    // Reaches 1 at a speed of 0.5, so a slow start mixes idle and walk.
    const float moving = smooth01(s / 0.5f);
    const float crouch = smooth01(crouch_);
    // Lengths below were set for a figure 1.80 tall and scale with its height.
    const float hs = p_.height / 1.80f;

    BodyPose idle = idle_pose();
    BodyPose pose = idle;

    if (moving > 0.0f) {
        // One cycle is two steps; its length grows with speed, faster still
        // once running, and shrinks when crouched.
        const float stride = glm::mix(0.5f + 0.5f * s, 0.9f + 0.42f * s, run) * hs * (1.0f - 0.35f * crouch);
        // Above one half the two feet overlap on the ground, as in a walk; at 0.32 there is a
        // flight after each step, as in a run.
        const float stance = glm::mix(0.58f, 0.32f, run);  // share of the cycle a foot is down
        const float shift = glm::mix(0.05f, 0.10f, run) * hs;
        const float half = 0.5f * stance * stride;
        const float lift_scale = smooth01(s / 0.8f);
        const float lift = glm::mix(0.10f, 0.30f, run) * hs * lift_scale * (1.0f - 0.4f * crouch);
        const float heel = 0.25f * (1.0f - 0.6f * run) * lift_scale;
        const float toe = glm::mix(0.5f, 0.7f, run) * lift_scale;

        BodyPose walk = rest_pose(p_);
        std::array<float, 2> contact{};
        for (int side : {kLeft, kRight}) {
            // The right foot runs half a cycle behind the left, so the steps alternate.
            const float f = fract(phase_ + (side == kRight ? 0.5f : 0.0f));
            const float x = side_sign(side) * (p_.hip_width + 0.005f - 0.02f * run);
            float z = 0.0f, y = 0.0f, pitch = 0.0f;
            const bool down = f < stance;
            if (down) {
                // Moves back under the body exactly as fast as the body goes
                // forward: the foot stays where it landed.
                const float u = f / stance;
                // The foot goes from half - shift back to -half - shift. With a stride of 1.2 and
                // a stance of 0.58 that is 0.696 of travel, the distance the body covers in the
                // same time.
                z = half - stance * stride * u - shift;
                if (u < 0.15f)
                    pitch = -heel * (1.0f - u / 0.15f);
                else if (u > 0.65f)
                    pitch = toe * (u - 0.65f) / 0.35f * (u - 0.65f) / 0.35f;
                // Contact says how strongly this foot limits the pelvis height further down: fully
                // while it is on the ground.
                contact[side] = 1.0f;
            } else {
                const float v = (f - stance) / (1.0f - stance);
                // Cosine easing starts and ends the swing without a jerk, and the path joins the
                // stance at both ends: from -half - shift to half - shift.
                const float e = 0.5f - 0.5f * std::cos(kPi * v);
                z = -half - shift + 2.0f * half * e;
                // The power moves the highest point earlier when running: halfway through the
                // swing in a walk, about 37% of the way in a full run.
                y = lift * std::sin(kPi * std::pow(v, glm::mix(1.0f, 0.7f, run)));
                // Starts at the push-off angle and ends at the landing angle, so the foot's pitch
                // is continuous across both changes.
                pitch = glm::mix(toe, -heel, smooth01(v));
                const float away = 1.0f - std::sin(kPi * v);
                // Fades from 1 at lift-off to 0 in mid swing and back to 1 before landing, so the
                // limit on the pelvis comes and goes without a step.
                contact[side] = away * away;
            }
            // Fires on the change from raised to down. planted_ is updated below even when the
            // other conditions fail, so a step missed in the air is dropped and not reported late.
            if (down && !planted_[side] && moving > 0.5f && grounded_ && air_ < 0.5f) {
                AnimEvent step;
                step.name = std::string(figure_events::footstep);
                step.int_parameter = side;
                step.float_parameter = s;
                a.fire_event(step);
            }
            planted_[side] = down;
            walk.leg[side].ankle = ankle_over(p_, {x, y, z}, pitch);
            walk.leg[side].foot = turn(side_sign(side) * 0.08f) * glm::angleAxis(pitch, glm::vec3(1, 0, 0));
            walk.leg[side].knee = glm::normalize(glm::vec3(side_sign(side) * 0.12f, 0.0f, 1.0f));
        }

        // The pelvis: weight over the standing foot, highest over it when
        // walking, highest in the flight when running; never so high that a
        // foot on the ground would have to leave it.
        const float sway = glm::mix(0.028f, 0.01f, run) * hs;
        // The left foot is in mid stance at a phase of half the stance; there the cosine is 1 and
        // the pelvis is furthest to the left, which is negative x.
        const float px = -sway * std::cos(kTwoPi * (phase_ - 0.5f * stance));
        const float bob_walk = 0.012f * std::cos(2.0f * kTwoPi * (phase_ - 0.5f * stance));
        // Halfway between the left foot leaving at stance and the right one landing at 0.5: with a
        // stance of 0.32, at 0.41.
        const float mid_flight = stance + 0.5f * (0.5f - stance);
        const float bob_run = 0.03f * std::cos(2.0f * kTwoPi * (phase_ - mid_flight));
        float py = p_.hip_height() - glm::mix(0.015f, 0.06f, run) * hs + glm::mix(bob_walk, bob_run, run) * hs;
        const float reach = 0.995f * p_.leg_length();
        float lowest = py;
        for (int side : {kLeft, kRight}) {
            const glm::vec3 ankle = walk.leg[side].ankle;
            const float dx = ankle.x - (px + side_sign(side) * p_.hip_width);
            const float flat = dx * dx + ankle.z * ankle.z;
            // The highest the hip can be with this ankle in reach. With a reach of 0.85 and the
            // ankle 0.30 away on the flat, that is about 0.795 above the ankle. The max keeps the
            // root real when the foot is too far off.
            const float limit = ankle.y + std::sqrt(std::max(reach * reach - flat, 0.0f));
            lowest = std::min(lowest, py + std::min(0.0f, limit - py) * contact[side]);
        }
        walk.pelvis_position = {px, lowest, 0.0f};
        const float hip_turn = glm::mix(0.10f, 0.14f, run) * std::cos(kTwoPi * phase_);
        walk.pelvis = turn(hip_turn) * lean(0.08f * run);
        // The torso turns back against the hips, and the head's half turn cancels what is left: 1
        // - 1.5 + 0.5 = 0, so the face keeps pointing ahead.
        walk.torso = turn(-1.5f * hip_turn) * lean(0.04f + 0.10f * run);
        walk.neck = lean(-0.04f - 0.10f * run);
        walk.head = turn(0.5f * hip_turn) * lean(-0.02f - 0.04f * run);

        // Big enough to read from the chase camera twenty metres off.
        const float amp = glm::mix(0.48f, 0.72f, run);
        for (int side : {kLeft, kRight}) {
            // The left foot is forward at phase 0, where the left arm is furthest back, so arms
            // and legs swing in opposition.
            const float sw = (side == kLeft ? -amp : amp) * std::cos(kTwoPi * phase_);
            walk.arm[side].upper = swing(sw + 0.04f + 0.12f * run) * abduct(glm::mix(0.10f, 0.18f, run), side);
            walk.arm[side].lower = swing(glm::mix(0.18f, 1.35f, run) + std::max(0.0f, sw) * glm::mix(0.45f, 0.2f, run));
            walk.arm[side].hand = swing(0.08f);
        }
        blend_pose(pose, walk, moving);
    } else {
        // Marks both feet as down while standing, so setting off does not report a footstep for a
        // foot that never left the ground.
        planted_ = {true, true};
    }

    // Crouched: hips down, knees bent over planted feet, leaning forward.
    if (crouch > 0.0f) {
        // The ankles are left where they are; the lower hips alone make solve_leg bend the knees.
        pose.pelvis_position.y -= crouch * 0.40f * hs;
        pose.pelvis = lean(0.25f * crouch) * pose.pelvis;
        pose.torso = lean(0.25f * crouch) * pose.torso;
        pose.neck = lean(-0.25f * crouch) * pose.neck;
        pose.head = lean(-0.15f * crouch) * pose.head;
        for (int side : {kLeft, kRight}) {
            pose.arm[side].upper = swing(0.35f * crouch) * pose.arm[side].upper;
            pose.arm[side].lower = swing(0.5f * crouch) * pose.arm[side].lower;
            // Feet are set wider only as far as the figure stands still, which leaves the walk's
            // own foot paths alone.
            pose.leg[side].ankle.x += side_sign(side) * 0.04f * crouch * (1.0f - moving);
            pose.leg[side].knee = glm::normalize(pose.leg[side].knee + glm::vec3(side_sign(side) * 0.3f * crouch, 0, 0));
        }
    }

    // In the air: tucked on the way up, legs reaching down on the way down.
    const float air = smooth01(air_);
    if (air > 0.0f) {
        BodyPose jump = rest_pose(p_);
        // At a vertical speed of 2 or more the legs are fully tucked, at -2 or less they reach
        // down, and at the top of a jump they are halfway.
        const float rising = smooth_between(-2.0f, 2.0f, vertical_speed_);
        // An extra throw of the arms that fades over the first 0.25 s after a jump; a plain drop,
        // with no recent jump, gets none.
        const float push = takeoff_ < 0.25f ? 1.0f - takeoff_ / 0.25f : 0.0f;
        const float hip = p_.hip_height() - 0.03f * hs;
        jump.pelvis_position = {0.0f, hip, 0.0f};
        const std::array<glm::vec3, 2> tucked = {glm::vec3(-0.10f, hip - 0.50f * hs, 0.20f * hs),
                                                 glm::vec3(0.11f, hip - 0.62f * hs, -0.20f * hs)};
        const std::array<glm::vec3, 2> reaching = {glm::vec3(-0.11f, hip - 0.80f * hs, 0.06f * hs),
                                                   glm::vec3(0.11f, hip - 0.82f * hs, -0.02f * hs)};
        for (int side : {kLeft, kRight}) {
            jump.leg[side].ankle = glm::mix(reaching[side], tucked[side], rising);
            jump.leg[side].foot = turn(side_sign(side) * 0.08f) * glm::angleAxis(glm::mix(0.2f, 0.35f, rising),
                                                                                  glm::vec3(1, 0, 0));
            jump.arm[side].upper = swing(0.2f + 0.5f * rising + 0.6f * push) * abduct(0.55f, side);
            jump.arm[side].lower = swing(0.7f);
        }
        jump.torso = lean(0.08f);
        jump.neck = lean(-0.05f);
        blend_pose(pose, jump, air);
    }

    // Landing: the knees give and the body dips, harder after a long drop.
    if (land_ < 0.4f) {
        // Half a sine, so the dip starts and ends at zero and is deepest 0.2 s after touching
        // down. A strength of 0.5 lowers a standing 1.80 figure by 0.075 at most, and a full
        // crouch halves that.
        const float k = std::sin(kPi * land_ / 0.4f) * land_strength_ * (1.0f - 0.5f * crouch);
        pose.pelvis_position.y -= 0.15f * hs * k;
        pose.pelvis = lean(0.2f * k) * pose.pelvis;
        pose.torso = lean(0.15f * k) * pose.torso;
        for (int side : {kLeft, kRight}) pose.arm[side].upper = swing(0.3f * k) * pose.arm[side].upper;
    }
    return pose;
}

// The frame's entry point. Later blends cover earlier ones, so the order below is also the order
// of priority.
void FigureAnimation::evaluate(Animator& animator, float dt) {
    update_state(animator, dt);
    const float s = speed_;
    const float hs = p_.height / 1.80f;
    if (s > 0.0f) {
        const float run = smooth_between(2.2f, 4.2f, s);
        const float stride = glm::mix(0.5f + 0.5f * s, 0.9f + 0.42f * s, run) * hs * (1.0f - 0.35f * smooth01(crouch_));
        // A cycle takes stride / speed seconds: at 1.4 with a stride of 1.2, about 0.86 s. Keeping
        // just the fraction stops the phase from growing without limit.
        phase_ = fract(phase_ + dt * s / stride);
    }
    BodyPose pose = locomotion(animator);

    auto weight = [&](FigureGesture g) { return smooth01(gestures_[static_cast<std::size_t>(g)].weight); };
    auto since = [&](FigureGesture g) { return gestures_[static_cast<std::size_t>(g)].since; };

    if (float w = weight(FigureGesture::pick_up); w > 0.0f) blend_pose(pose, pick_up_pose(since(FigureGesture::pick_up)), w);
    if (float w = weight(FigureGesture::dance_1); w > 0.0f) blend_pose(pose, dance_pose(1), w);
    if (float w = weight(FigureGesture::dance_2); w > 0.0f) blend_pose(pose, dance_pose(2), w);
    if (float w = weight(FigureGesture::dance_3); w > 0.0f) blend_pose(pose, dance_pose(3), w);
    if (float w = weight(FigureGesture::sit); w > 0.0f) blend_pose(pose, sit_pose(), w);
    // A fall plays from the moment it is asked for; letting go blends back up.
    const float fall_w = weight(FigureGesture::fall);
    if (fall_w > 0.0f) {
        const Gesture& g = gestures_[static_cast<std::size_t>(FigureGesture::fall)];
        // since restarts on release and would play the fall again while getting up, so a fixed
        // late time is used instead and the weight does the rest.
        blend_pose(pose, fall_pose(g.on ? g.since : 10.0f), fall_w);
    }

    // Arm poses over whatever the body is doing, unless it is down or bent over.
    const float free_hands = 1.0f - std::max(fall_w, weight(FigureGesture::pick_up));
    talk_arms(pose, weight(FigureGesture::talk) * free_hands);
    wave_arm(pose, weight(FigureGesture::wave) * free_hands);
    refuse_arm(pose, weight(FigureGesture::refuse) * free_hands);
    scold_arms(pose, weight(FigureGesture::scold) * free_hands);
    scold_point_arm(pose, weight(FigureGesture::scold_point) * free_hands);
    phone_arm(pose, weight(FigureGesture::phone) * free_hands);
    drink_arm(pose, since(FigureGesture::drink), weight(FigureGesture::drink) * free_hands);
    pose.phone = weight(FigureGesture::phone) * free_hands;
    pose.cup = weight(FigureGesture::drink) * free_hands;

    // Joints are written once, after all blending, so the legs are solved for the final pelvis and
    // ankles.
    apply(pose);
    pose_ = pose;
}

// Writes a finished pose to whichever joints exist. The legs come from solve_leg, because a pose
// holds their ankles and knee directions and not their joint rotations.
void FigureAnimation::apply(const BodyPose& pose) {
    auto part = [&](FigurePart p) { return parts_[static_cast<std::size_t>(p)].get(); };
    // Every joint hangs under the pelvis: write them all, then dirty the tree once.
    auto rotate = [&](FigurePart p, const glm::quat& q) {
        if (GameObject* o = part(p)) o->transform().set_local_rotation_unmarked(q);
    };
    GameObject* pelvis = part(FigurePart::pelvis);
    if (pelvis) {
        pelvis->transform().set_local_position_unmarked(pose.pelvis_position);
        pelvis->transform().set_local_rotation_unmarked(pose.pelvis);
    }
    rotate(FigurePart::torso, pose.torso);
    rotate(FigurePart::neck, pose.neck);
    rotate(FigurePart::head, pose.head);
    constexpr std::array<std::array<FigurePart, 3>, 2> arms = {{
        {FigurePart::upper_arm_l, FigurePart::lower_arm_l, FigurePart::hand_l},
        {FigurePart::upper_arm_r, FigurePart::lower_arm_r, FigurePart::hand_r},
    }};
    constexpr std::array<std::array<FigurePart, 3>, 2> legs = {{
        {FigurePart::upper_leg_l, FigurePart::lower_leg_l, FigurePart::foot_l},
        {FigurePart::upper_leg_r, FigurePart::lower_leg_r, FigurePart::foot_r},
    }};
    for (int side : {kLeft, kRight}) {
        rotate(arms[side][0], pose.arm[side].upper);
        rotate(arms[side][1], pose.arm[side].lower);
        rotate(arms[side][2], pose.arm[side].hand);
        const LegJoints leg = solve_leg(pose, p_, side);
        rotate(legs[side][0], leg.upper);
        rotate(legs[side][1], leg.lower);
        rotate(legs[side][2], leg.foot);
    }
    if (pelvis) {
        // The unmarked writes above do not flag the transforms as changed, so without this call
        // the new pose would not reach the world matrices.
        pelvis->transform().mark_changed();
    } else {
        // A tree without its pelvis (a test's, or half destroyed): dirty each joint found.
        for (const Handle<GameObject>& h : parts_)
            if (GameObject* o = h.get()) o->transform().mark_changed();
    }
    auto show = [&](FigurePart p, bool shown) {
        // Calls set_active just when the state differs, as this runs whenever a pose is applied.
        if (GameObject* o = part(p); o && o->active_self() != shown) o->set_active(shown);
    };
    // A prop appears or goes once its eased weight passes one half, which for the phone is about
    // 0.18 s into its 0.35 s fade.
    show(FigurePart::phone, pose.phone > 0.5f);
    show(FigurePart::cup, pose.cup > 0.5f);
}

}  // namespace talmesa
