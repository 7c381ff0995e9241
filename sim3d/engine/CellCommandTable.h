#pragma once
// The handlers of the host commands that the cell simulation owns ("CNCSETPOS", "JOINT", "J",
// "STARTMOTIONA", "ENDMOTIONA", "SETAXISTOZERO", "GRIPPER", "INPUT_DIGITAL", "OUTPUT_DIGITAL",
// "PROCESSCTRL"), and the command interpreter of the CIM simulation. The cell-mode interpreter
// decides which command a text is; the handler it finds here does the work. A command without a
// handler does nothing and gives 0.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace sim3d {

struct SimContext;

// A command text scanned as "%s %d" and up to 16 32-bit values.
struct CellCommand {
    std::string text;    // the whole command, upper-cased
    std::string word;    // the command word
    int index = 0;       // controller or axes-set index
    std::array<std::int32_t, 16> values{};
    int fields = 0;      // fields scanned: word, index, values
    float real = 0;      // "STARTMOTIONA": the value scanned as "%s %d %f"
};

using CellCommandHandler = std::function<int(SimContext&, const CellCommand&)>;
using CimInterpreter = std::function<int(SimContext&, const std::string&)>;

class CellCommandTable {
public:
    void set(const std::string& word, CellCommandHandler handler) { handlers_[word] = std::move(handler); }
    const CellCommandHandler* find(const std::string& word) const
    {
        auto it = handlers_.find(word);
        return it == handlers_.end() ? nullptr : &it->second;
    }
    void clear() { handlers_.clear(); cim = nullptr; }

    // The CIM simulation's interpreter (mode 3); without one the general commands are run.
    CimInterpreter cim;

private:
    std::map<std::string, CellCommandHandler> handlers_;
};

}  // namespace sim3d
