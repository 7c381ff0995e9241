/*
 * Passes a load request to the message bar and, once that has answered through the shared cell,
 * restarts the program flow on the engine's side.
 */
#include "core/engine/ChainedProgram.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/ProgramFlow.h"

namespace {
constexpr uint8_t kStopSubProgramScan = 13;
}

std::atomic<int>& ChainLoadStatus()
{
    static std::atomic<int> cell{0};
    return cell;
}

int RequestChainedProgram(MachineContext*, const char* fileName, std::atomic<int>* statusCell)
{
    if (!fileName || !statusCell) return 0;
    IOperator& op = Operator();
    if (op.SendChainPresence() != kMessageBarPresent) return 0;
    return op.PostChainOpen(fileName, statusCell) ? 1 : 0;
}

int FinishChainedProgram(MachineContext* context)
{
    EngineRecord* engine = EngineOf(context);
    if (!engine) return 0;
    // Cleared before the reset and the scan, so the final check sees only a code raised since
    // then.
    context->stopCode.store(0);
    ResetProgramFlow(engine);
    if ((context->flags.load() & kFlagSubPrograms) && ScanSubPrograms(engine) != 0) {
        context->stopCode.store(kStopSubProgramScan);
        return 0;
    }
    return context->stopCode.load() == 0 ? 1 : 0;
}
