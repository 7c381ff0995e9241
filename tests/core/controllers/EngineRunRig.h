#pragma once
// A machine context set up the way the application sets it up (the core's extension points, the test
// controller, the interpreter with its engine from "testctl.cod"), running programs through the run engine one
// step at a time. Every block start is traced as "kind" plus its data; the operator answers every pause at once.
#include <string>
#include <vector>

#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/controllers/FixtureController.h"
#include "core/testing/RecordingOperator.h"

class EngineRunRig {
public:
    EngineRunRig();
    ~EngineRunRig();
    EngineRunRig(const EngineRunRig&) = delete;
    EngineRunRig& operator=(const EngineRunRig&) = delete;

    // Runs the program to its end (or the step limit); the stop code.
    int Run(const std::string& program, int steps = 100000);
    // The started blocks of the last run whose trace begins with prefix (all with "").
    std::vector<std::string> Started(const std::string& prefix = "") const;

    FixtureController fixture;
    MachineContext context;
    RecordingOperator op;
    std::vector<std::string> trace;
    bool ready = false;  // set-up succeeded

private:
    ContextExtensions savedExtensions_;
    std::string savedDirectory_;
    BlockHandlerTable original_{};
    static int Record(void* context, BlockLink* item, int phase);
};

// One block as the trace shows it.
std::string DescribeStartedBlock(const struct CommandBlock* block);
