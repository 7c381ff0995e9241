/*
 * Builds the impact replies and turns the host status into the result that the caller acts on.
 * SendMachineImpactReply handles the short form itself and leaves every other case to
 * SendImpactReply.
 */
#include "sim3d/CellSim/ImpactReply.h"

#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"

namespace sim3d {

namespace {

const char* replyWord(int kind)
{
    return kind == kReplyImpactSetJoint ? "IMPACTSETJOINT"
           : kind == kReplyImpact3      ? "IMPACT3"
                                        : "IMPACT";
}

}  // namespace

std::string ImpactReplyText(SimContext& ctx, int set, int kind)
{
    CellState* cell = CellStateOf(ctx);
    if (!cell || !isAxesSet(set)) return "";
    const char* word = replyWord(kind);
    const JointValueRow& v = cell->axes.jointValues[std::size_t(set)];
    // The row has 13 words, of which the first 12 are sent; the casts to long match "%ld".
    return format("%s %d %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld", word, set, long(v[0]), long(v[1]), long(v[2]),
                  long(v[3]), long(v[4]), long(v[5]), long(v[6]), long(v[7]), long(v[8]), long(v[9]), long(v[10]),
                  long(v[11]));
}

int SendImpactReply(SimContext& ctx, int set, int kind)
{
    if (ctx.initSendStatus == 1 && kind != kReplyNone) {
        SendCellMessage(&ctx, ImpactReplyText(ctx, set, kind));
        return 1;
    }
    // Status 1 with kReplyNone also ends here and gives 1 without sending anything.
    return ctx.initSendStatus == 2 ? 0 : 1;
}

int SendMachineImpactReply(SimContext& ctx, int set, int kind)
{
    CellState* cell = CellStateOf(ctx);
    // The set is checked before it indexes the accepted marks; a set out of range falls through to
    // SendImpactReply.
    if (ctx.initSendStatus == 1 && kind != kReplyNone && cell && isAxesSet(set) && !cell->axes.accepted[std::size_t(set)]) {
        SendCellMessage(&ctx, format("%s %d", replyWord(kind), set));
        return 1;
    }
    return SendImpactReply(ctx, set, kind);
}

}  // namespace sim3d
