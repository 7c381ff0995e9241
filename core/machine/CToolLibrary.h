// The mill programs' tool library: 21 tools (0 is the reference tool the heights are measured
// against) and the tool materials, kept in the program INI beside the machine description.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/base/ToolDataSource.h"
#include "core/machine/CTool.h"

struct ToolMaterial {
    std::string name;
    int category = 0;  // 0 high-speed steel, 1 carbide
    double factor = 1;  // feed and speed multiplier
    bool operator==(const ToolMaterial&) const = default;
};

inline constexpr int kLibraryTools = 21;

// The starting library text: two materials, the reference tool and tool 1 (CR LF lines).
extern const char* const kStartingToolLibrary;

class CToolLibrary final : public ToolDataSource {
public:
    CToolLibrary() = default;
    CToolLibrary(const CToolLibrary& other) { *this = other; }
    CToolLibrary& operator=(const CToolLibrary& other);

    int ToolCount() const { return static_cast<int>(tools_.size()); }
    int MaterialCount() const { return static_cast<int>(materials_.size()); }
    // Both throw std::invalid_argument for an index outside the array.
    CTool& GetTool(int i);
    const CTool& GetTool(int i) const;
    ToolMaterial& GetMaterial(int i);
    const ToolMaterial& GetMaterial(int i) const;

    // The first material of that name, without regard to case; null when none.
    ToolMaterial* FindMaterial(const std::string& name);
    // 1 when appended; 0 when a material of that name is already there (the library is unchanged).
    int AddMaterial(std::unique_ptr<ToolMaterial> material);
    // The material list becomes these, in this order (the Tool Material Types dialog's OK).
    void SetMaterials(const std::vector<ToolMaterial>& materials);
    // Bit 0: no material at all; bit 1: a defined tool names a material the library lacks.
    int CheckMaterials();

    // The length the dialogs hang the tools from: the shaft height, lengthened by the lowest
    // negative tool height.
    double UpdateShaftHeight();
    double EffectiveShaftHeight() const { return effectiveShaftHeight_; }
    double ShaftHeight() const { return shaftHeight_; }
    void SetShaftHeight(double h) { shaftHeight_ = h; }
    // 1 for a defined tool 1 <= i < count; the reference tool never changes.
    int SetToolHeight(int i, double height);
    // The tool whose height the tool-height wizard has out of force while it measures the tool (0: none, since
    // the reference tool's height is 0 anyway). The offsets and the interpreter read 0 for it, so that the Z
    // reading at the reference height is the height; the library keeps the tool as it is, and so does the 3D
    // cell, which draws the tool from it: the tool that touches is as long as before. It belongs to this
    // library, not to its contents: an assignment keeps it, a copy starts without it.
    void SetToolMeasured(int tool) { measured_.store(tool); }
    int MeasuredTool() const { return measured_.load(); }
    // The length offset a tool brings into force: its height, but 0 for the tool measured.
    double HeightInForce(int tool) const;
    int SetToolCount(int n);
    int FixReferenceTool();

    // What the interpreter reads.
    int MaxToolNumber() const override { return ToolCount() - 1; }
    void ToolOffsetVector(int tool, double* out) const override;
    double ToolDiameterOffset(int tool) const override;

private:
    friend int LoadToolLibrary(CToolLibrary* library, const std::filesystem::path& file);
    std::vector<std::unique_ptr<CTool>> tools_;
    std::vector<std::unique_ptr<ToolMaterial>> materials_;
    double effectiveShaftHeight_ = 0;
    double shaftHeight_ = 0;
    // Set on the user-interface thread, read by the run thread's interpreter.
    std::atomic<int> measured_{0};
};

// Reads a newly made library from the file: 1, or 0 when it could not be built.
int LoadToolLibrary(CToolLibrary* library, const std::filesystem::path& file);
// Writes the library as one update of the file: 1, or 0 when the file could not be written (the file
// is then unchanged).
int SaveToolLibrary(const CToolLibrary* library, const std::filesystem::path& file);

// Makes the library the one the machine context's tool routines read (null: none). The caller keeps
// it alive while it is in use.
void SetActiveToolLibrary(CToolLibrary* library);
CToolLibrary* GetActiveToolLibrary();
