#pragma once
// The catalogue pneumatic grippers (gripper type 2) of the six-axis arms: 613 and 614 built as blocks of
// the layout's dimensions ("Dim613", "Dim614"), 633 from "PNEUGRIP.RWX". Each one lengthens the arm's
// kind row (its third and sixth link lengths), so that the arm's reach counts the gripper from then on.
#include <optional>
#include <string>

namespace plat {
class Profile;
}

namespace sim3d {

struct SimContext;
struct Gripper;
struct RobotTaskEntry;

// Builds the gripper that the section names on the robot; false after the message box when the number,
// its dimensions or the robot's shape allow none. `toolPoint` gets the tool point's x when the gripper
// sets its own.
bool BuildCatalogueGripper(SimContext& ctx, const plat::Profile& layout, const std::string& section, RobotTaskEntry& entry,
                           Gripper& gripper, std::optional<float>& toolPoint);

}  // namespace sim3d
