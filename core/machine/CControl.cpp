/*
 * Owns the machine context and carries out shell operations on it, mostly by changing the context
 * first and then telling the position server. The server is optional: without one the context
 * still changes and nothing is published. Program attachment and tool stations go through the
 * hooks in ContextExtensions, which may also be unset.
 */
#include "core/machine/CControl.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "core/context/MachineContextSetup.h"
#include "core/context/MachineSettingsReader.h"
#include "core/context/OperatorCalls.h"
#include "core/context/PositionServer.h"

namespace {

void PublishCoordSystems(MachineContext* context) {
    PositionServer* server = context->positionServer.get();
    if (!server) return;
    // The server gets exactly kCoordRows rows: systems the context lacks stay zero, and those
    // beyond are left out.
    std::vector<PositionServer::Vector> rows(PositionServer::kCoordRows, PositionServer::Vector{});
    for (size_t i = 0; i < rows.size() && i < context->coordSystems.size(); ++i) rows[i] = context->coordSystems[i];
    server->SetCoordSystems(rows);
}

bool HasToolChanger(MachineContext* context) {
    return (context->capabilities & kCapToolChanger) != 0 || context->toolChanger != nullptr;
}

}  // namespace

CControl::CControl() : context_(std::make_unique<MachineContext>()) {}

CControl::~CControl() {
    // The global pointer is cleared before context_ is freed, and only if it still points at this
    // context, so another one set since is left alone.
    if (GetMachineContext() == context_.get()) SetMachineContext(nullptr);
}

void CControl::SetInchMode(bool inch, bool force) {
    // Units are 0 for inch and 1 for metric.
    const bool isInch = context_->units.load() == 0;
    if (isInch != inch || force) SetUnits(context_.get(), inch ? 0 : 1);
}

void CControl::SelectCoordSystem(int n) {
    MachineContext* context = context_.get();
    context->currentCoordSystem.store(n);
    // Runs after the new number is stored and before activeOffset is sent below, so clients get
    // the offset as it stands for system n.
    ApplyActiveOffsets(context);
    PublishCoordSystems(context);
    if (PositionServer* server = context->positionServer.get()) {
        server->SetCurrentCoordSystem(n);
        server->SetOffsets(context->activeOffset);
    }
}

bool CControl::ZeroAllAxes() {
    const double zeros[4] = {0, 0, 0, 0};
    if (!SetAxisPositions(context_.get(), zeros)) return false;
    context_->positionsChanged.store(1);
    return true;
}

void CControl::RefreshClients() {
    MachineContext* context = context_.get();
    PublishCoordSystems(context);
    if (PositionServer* server = context->positionServer.get()) {
        server->SetCurrentCoordSystem(context->currentCoordSystem.load());
        server->SetOffsets(context->activeOffset);
    }
    // Asks for the units already set, so only the force flag makes SetUnits run.
    SetInchMode(context->units.load() == 0, true);
}

int CControl::AttachProgram(void* document) {
    auto attach = GetContextExtensions().attachDocument;
    return attach ? attach(context_.get(), document) : 0;
}

void CControl::SaveToolState(bool save) {
    MachineContext* context = context_.get();
    ContextExtensions& ext = GetContextExtensions();
    const int stations = ext.toolStations;
    if (save) {
        WriteSettingInt(context, "Settings", "Current Tool", context->currentTool.load());
        // Without a stationTool hook the stations cannot be asked, and the stored list stays as it
        // was.
        if (HasToolChanger(context) && ext.stationTool) {
            std::string text;
            for (int s = 1; s <= stations; ++s) {
                if (s > 1) text += ' ';
                text += std::to_string(ext.stationTool(s));
            }
            WriteSettingString(context, "Settings", "Tool Stations", text);
        }
        return;
    }

    int tool = ReadSettingInt(context, "Settings", "Current Tool", 0);
    if (!IsToolDefined(tool)) tool = 0;
    if (HasToolChanger(context)) {
        std::istringstream text(ReadSettingString(context, "Settings", "Tool Stations", ""));
        std::vector<int> held(stations, 0);
        for (int& t : held) {
            if (!(text >> t)) break;
        }
        // Running out of numbers is fine: "5 0 7" with four stations gives 5, 0, 7, 0. Anything
        // unreadable, as in "5 x 7", empties all stations instead of keeping half a list.
        if (!text && !text.eof()) held.assign(stations, 0);
        if (ext.setStationTool) {
            for (int s = 1; s <= stations; ++s) ext.setStationTool(s, held[s - 1]);
        }
        if (ext.checkToolChanger) ext.checkToolChanger(context);
        int station = 0;
        for (int s = 1; s <= stations && tool != 0; ++s) {
            if (held[s - 1] == tool) station = s;
        }
        // With a changer, the current tool must sit in a station of the list just read. With 5, 0,
        // 7, 0, tool 7 is kept, while tool 9 becomes 0.
        if (station == 0) tool = 0;
    }
    context->currentTool.store(tool);
    NotifyToolStationsChanged();
    ApplyActiveOffsets(context);
}
