/*
 * Registers the cell simulation with the engine: the factory of the cell object, the numeric host
 * commands and the machine builders, followed by the robot, welding and CIM parts. The command
 * handlers share parsedOrRefused, so a line that does not parse is answered with a status text and
 * moves or switches nothing.
 */
#include "sim3d/CellSim/InstallCellSimulation.h"

#include "sim3d/CellSim/AxesSets.h"
#include "sim3d/CellSim/DigitalIo.h"
#include "sim3d/CellSim/HostCommandCheck.h"
#include "sim3d/CellSim/KavmillRouterModels.h"
#include "sim3d/CellSim/LatheBuilders.h"
#include "sim3d/CellSim/MachineBuilders.h"
#include "sim3d/CellSim/SimulatedCell.h"
#include "sim3d/CellSim/ToolChangerMillModels.h"
#include "sim3d/CellSim/cim/CimCell.h"

#include "sim3d/robots/RobotCommands.h"

#include "sim3d/welding/WeldingCell.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectTypeTable.h"

#include <memory>
#include <optional>
#include <span>

namespace sim3d {

namespace {

// A command the cell does not take: the same answer as a command the interpreter does not know.
void refuse(SimContext& ctx, const CellCommand& c)
{
    SendLineMsg(&ctx, "Cannot process: " + c.text);
}

std::optional<NumericCommand> parsedOrRefused(SimContext& ctx, const CellCommand& c)
{
    std::optional<NumericCommand> parsed = ParseNumericCommand(c.text);
    if (!parsed) refuse(ctx, c);
    return parsed;
}

int cncSetPos(SimContext& ctx, const CellCommand& c)
{
    const std::optional<NumericCommand> cmd = parsedOrRefused(ctx, c);
    // Only the values are passed on, not their count, so an axis the host leaves out is sent to 0.
    return cmd ? HandleCncSetPos(ctx, cmd->index, cmd->values) : 0;
}

// A channel value of 0 is off and any other whole number on (a controller with inverted outputs sends
// them so).
int digitalChannels(SimContext& ctx, const CellCommand& c, bool outputs)
{
    const std::optional<NumericCommand> cmd = parsedOrRefused(ctx, c);
    if (!cmd) return 0;
    // The span ends at the values given, at most 16; UpdateDigitalChannels takes the channels
    // beyond it as 0.
    return UpdateDigitalChannels(ctx, cmd->index, outputs, std::span(cmd->values).first(std::size_t(cmd->count)));
}

}  // namespace

void InstallCellSimulation()
{
    EngineGlobals& g = globals();
    // The engine gets a function rather than an object, so each call makes a new cell owned by the
    // caller.
    g.cellSimulationFactory = [] { return std::make_unique<SimulatedCell>(); };
    g.cellCommands.set("CNCSETPOS", cncSetPos);
    g.cellCommands.set("OUTPUT_DIGITAL", [](SimContext& ctx, const CellCommand& c) { return digitalChannels(ctx, c, true); });
    g.cellCommands.set("INPUT_DIGITAL", [](SimContext& ctx, const CellCommand& c) { return digitalChannels(ctx, c, false); });
    // These type names are the keys of the model table in CncModels.cpp; a machine whose type
    // differs from them would not be animated.
    setTypeBuilder("ZORMILL", BuildZormillModel);
    setTypeBuilder("KAVMILL", BuildKavmillModel);
    setTypeBuilder("PELROUTER", BuildPelrouterModel);
    setTypeBuilder("ZORLATHE", BuildZorlatheModel);
    setTypeBuilder("KAVLATHE", BuildKavlatheModel);
    setTypeBuilder("DOVEMILL", BuildDovemillModel);
    setTypeBuilder("QUILLMILL", BuildQuillmillModel);
    InstallRobotCommands();
    InstallWeldingCommands();
    InstallCimCell();
}

}  // namespace sim3d
