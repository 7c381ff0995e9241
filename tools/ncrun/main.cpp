// ncrun: runs an NC program on the simulated machine from the command line (see NcRunner.h).
#include <iostream>
#include <string>
#include <vector>

#include "tools/ncrun/NcRunOptions.h"
#include "tools/ncrun/NcRunner.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::cout << NcRunUsage();
        return 0;
    }
    NcRunOptions options;
    std::string error;
    if (!ParseNcRunOptions(arguments, options, error)) {
        std::cerr << "ncrun: " << error << "\n" << NcRunUsage();
        return 2;
    }
    return RunNcProgram(options, std::cout, std::cerr);
}
