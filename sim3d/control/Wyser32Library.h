#pragma once
// The serial-port library as the control loads it: libwyser32.so, looked for in the control's own folder,
// then in the program folder, then wherever the system's loader looks. It is loaded on the first opening
// of the serial line (dispatch method 56), not with the control: a program that never opens the line never
// makes the library write its settings file. Exports 1 and 2, InitSerialPort and ExitSerialPort, are taken
// by name. Once loaded, the library stays for the life of the process; its port closes with it at exit.
#include "sim3d/engine/ISerialLibrary.h"

#include <string>
#include <vector>

namespace sim3d {

class Wyser32Library final : public ISerialLibrary {
public:
    static constexpr const char* kFileName = "libwyser32.so";

    // The folders looked in first, in order ("" for none).
    explicit Wyser32Library(std::vector<std::string> folders);

    // The library's result; 0 when the library cannot be loaded.
    int initSerialPort(std::uint64_t receiver) override;
    void exitSerialPort() override;

    bool loaded() const { return init_ != nullptr; }
    // Where it was loaded from ("" before, or when the loader's search found it).
    const std::string& path() const { return path_; }

    // The folders of this process: the control's module, then the program's.
    static std::vector<std::string> processFolders();

private:
    bool load();

    std::vector<std::string> folders_;
    std::string path_;
    int (*init_)(std::uint64_t) = nullptr;
    void (*exit_)() = nullptr;
};

// The process's serial library, as the control's factory installs it.
Wyser32Library& processSerialLibrary();

}  // namespace sim3d
