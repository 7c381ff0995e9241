// Zero Position: done and said so only when the machine's position could be read.
#include "DialogRig.h"

#include "core/context/ControllerHooks.h"
#include "core/context/PositionServer.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"

namespace {

using ZeroPosition = DialogFixture;

TEST_F(ZeroPosition, FailureIsReportedNotBeepedAway)
{
    Start();
    context->flags2.fetch_or(0x1);  // no question first
    const double where[kMaxAxes] = {1.5, -2.0, 0.25, 0.0};
    ASSERT_TRUE(SetAxisPositions(context, where));
    // A controller that cannot read its positions.
    ControllerHooks broken = *context->hooks;
    broken.updatePosition = [](MachineContext*) { return 0; };
    const ControllerHooks* own = nullptr;
    {
        std::lock_guard<std::mutex> lock(context->hooksLock);
        own = context->hooks;
        context->hooks = &broken;
    }
    ASSERT_TRUE(Run(cmd::ZeroPosition));
    {
        std::lock_guard<std::mutex> lock(context->hooksLock);
        context->hooks = own;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The machine's position could not be read: the position was not set to zero.");
    const auto offsets = context->positionServer->GetValues().offsets;
    const auto positions = context->positionServer->GetValues().positions;
    EXPECT_NEAR(positions[0] - offsets[0], 1.5, 1e-9);  // the work position stands
    // Read again, it works and says nothing.
    boxes.clear();
    ASSERT_TRUE(Run(cmd::ZeroPosition));
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
