#pragma once
// CTToolLibrary: the lathe programs' handle on their tool library (lathe/ToolLibraryServer.h). One per program
// run, made at start-up and held by the application. A handle without a library (its creation failed) raises
// ToolLibraryError with the pointer error on every call; a failed call raises it with the library's result and
// the library interface's id.

#include "lathe/CTTool.h"
#include "lathe/ToolLibraryServer.h"

#include <cstdint>
#include <filesystem>
#include <memory>

class CTToolLibrary {
public:
    CTToolLibrary() = default;
    explicit CTToolLibrary(std::shared_ptr<ToolLibraryServer> server) : server_(std::move(server)) {}
    // A handle on a new library.
    static CTToolLibrary Create();

    bool HasLibrary() const { return server_ != nullptr; }
    ToolLibraryServer* Server() const { return server_.get(); }

    std::int16_t GetCount() const;
    void Load(const std::filesystem::path& file);
    CTTool GetTool(int n) const;
    int IsModified() const;
    void Save(const std::filesystem::path& file);
    void SetProfileFile(const std::filesystem::path& file);
    // The library's editor: its units first (inch or mm), then the editor with the two axis positions it shows.
    // The editor's answer; below -998 it was cancelled.
    std::int16_t Edit(int mode, void* owner, double position0, double position1, bool inch);

private:
    ToolLibraryServer& Library() const;

    std::shared_ptr<ToolLibraryServer> server_;
};
