#pragma once
// A lathe set up the way the lathe programs set it up: the lathe engine over the core's layers and the lathe tool
// library read from the program INI, on the ticked machine of tests/support (the simulated controller, or the
// stepper controller over the emulated card).

#include "lathe/CTToolLibrary.h"
#include "lathe/LatheEngine.h"
#include "lathe/LatheTools.h"
#include "lathe/TurretState.h"
#include "tests/support/TickedMachine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// Z and X with room on both sides, four tools: 1 and 2 with offsets, 3 on station 2, 4 without a station.
inline constexpr const char* kLatheIni =
    "[Settings]\nRampSteps=5\nRampTable=2 5 10 20 40\nRapidFeed=40\n"
    "[Axis0]\nID=Z\nSoftLimNeg=-8\nSoftLimPos=8\n[Axis1]\nID=X\nSoftLimNeg=-8\nSoftLimPos=8\n"
    "[LatheTools]\nCount=6\n"
    "[LatheTool01]\nName=Turning\nOffsetZ=0.125\nOffsetX=-0.25\nStation=1\n"
    "[LatheTool02]\nName=Facing\nOffsetZ=-0.5\nOffsetX=0.75\nStation=3\n"
    "[LatheTool03]\nName=Threading\nStation=2\n"
    "[LatheTool04]\nName=Parting\n";

struct LatheMachine : TickedMachine {
    explicit LatheMachine(int controller, const std::string& iniText = kLatheIni,
                          const LatheModel& model = ZorlatheModel())
        : TickedMachine("ZORLATHE.INI", iniText)
    {
        InstallLatheEngine(model);
        StartLatheToolLibrary(tools, ini);
        SetLatheToolLibrary(&tools);
        SetUp(controller);
    }
    ~LatheMachine()
    {
        ShutDown();
        RemoveLatheEngine();
    }

    TurretState& Turret() { return *context.turret; }

    // The moves among the started blocks (kinds 3 and 4), as "R Z.. X..", "F ..", or "T .." for a threading feed:
    // the pass list. An axis the machine was not asked to move is left out.
    std::vector<std::string> Moves() const
    {
        std::vector<std::string> out;
        for (const StartedBlock& b : blocks) {
            if (b.kind != 3 && b.kind != 4) continue;
            std::string line = b.kind == 4 ? "R" : ((b.flags & kBlockFlagThreading) ? "T" : "F");
            char value[32];
            for (int axis = 0; axis < 2; ++axis) {
                if (!(b.mask & (1u << axis))) continue;
                std::snprintf(value, sizeof value, " %c%.4f", axis == 0 ? 'Z' : 'X', b.end[axis] + 0.0);
                line += value;
            }
            out.push_back(line);
        }
        return out;
    }

    CTToolLibrary tools;
};
