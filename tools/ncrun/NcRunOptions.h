#pragma once
// The options of ncrun. Each option is one row of the table in NcRunOptions.cpp (its name, the name of its
// value, its help line and what it sets): a new option is a new row and, when it needs one, a new field here.
//
//   ncrun [--config NAME] [--controller simulated|stepper] [--ini FILE] [--verify|--estimate] [--trace]
//         [--start-line N] [--homed] [--record FILE] [--draw WxH [--picture FILE]] program.nc

#include <string>
#include <vector>

struct NcRunOptions {
    enum class Mode { Run, Verify, Estimate };

    std::string config = "zormill";   // the control program whose machine is simulated
    std::string controller = "simulated";  // the controller that runs the program (see NcRunMachine.h)
    std::string ini;                  // the program INI with the machine description (none: the defaults)
    std::string data;                 // the folder of the code files (none: the one ncrun was built with)
    Mode mode = Mode::Run;
    bool trace = false;               // one line per executed block
    int startLine = 0;                // 1-based program line to start at (0: the first)
    bool homed = false;               // the operator homed the machine where it stands before the run
    double timeoutSeconds = 60;       // real seconds a run may take before ncrun stops it
    std::string record;               // file that keeps the run's recorded moves ("VERIFY.NCP" stream), none: none
    int drawWidth = 0, drawHeight = 0;  // lathes: the verification window's size to draw the run in (0: no drawing)
    std::string picture;              // lathes: the PPM file the drawing goes to at the end
    std::string program;
};

struct NcRunOption {
    const char* name;        // "--trace"
    const char* value;       // the value's name ("N"), or null for a switch
    const char* help;
    // Applies the option (value empty for a switch); false with error set when the value is bad.
    bool (*apply)(NcRunOptions& options, const std::string& value, std::string& error);
};

const std::vector<NcRunOption>& NcRunOptionTable();
// False with error set on an unknown option, a missing value or no program.
bool ParseNcRunOptions(const std::vector<std::string>& arguments, NcRunOptions& options, std::string& error);
std::string NcRunUsage();
