#pragma once
// The replies that tell the host a motion ran into something: the reply word, the axes set and the
// twelve values of the set's last accepted motion, "%s %d %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld".
#include <string>

namespace sim3d {

struct SimContext;

enum : int {
    kReplyNone = 0,
    kReplyImpactSetJoint = 1,  // a collision of the moving parts
    kReplyImpact = 2,          // cutting while the pneumatic vise is open; gripper moves
    kReplyImpact3 = 3,         // the lathe's tailstock
};

// The reply text of a kind for an axes set (1 to 25; other sets give "").
std::string ImpactReplyText(SimContext& ctx, int set, int kind);

// With every reply let through (the host sent INIT 2) and a kind other than 0 the reply is sent and
// the result is 1: the motion is refused. Otherwise 0 when the host filters replies (INIT 1, a real
// machine, which only shows the impact) and 1 without a host status.
int SendImpactReply(SimContext& ctx, int set, int kind);

// A CNC machine's reply, as SendImpactReply: the values only once the cell has accepted a position of the set
// since its layout was loaded. Before that the reply names the impact and its set alone ("IMPACT3 1"): the
// cleared row is no position the host ever asked for, and the host must not move its machine there.
int SendMachineImpactReply(SimContext& ctx, int set, int kind);

}  // namespace sim3d
