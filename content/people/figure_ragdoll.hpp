#pragma once
// A figure's ragdoll: eleven bodies over its joints (pelvis, spine, head,
// upper and lower arms and legs; hands and feet ride on their forearms and
// shins, the neck and hair on what they hang from), joined within what a
// body can do: the hips, shoulders, waist and neck as cone-twist joints,
// the elbows and knees as hinges that bend only their own way. Off until
// something switches it on.
namespace talmesa {

class GameObject;
class Ragdoll;

// Adds the ragdoll to a figure's root ("model"); its Figure must be there.
Ragdoll& add_figure_ragdoll(GameObject& model);

}  // namespace talmesa
