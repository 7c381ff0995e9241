#pragma once
// A control program's installation and user in a temporary folder: the program folder with "CNC.INI" and
// the installation's stamp, the master copy with the code files, empty user folders, and a recording
// operator that answers every box. App() makes the application object over it.

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/testing/RecordingOperator.h"
#include "shell/app/CWKAV32App.h"

class ShellRig {
public:
    explicit ShellRig(ProgramId program = ProgramId::Zormill, int edition = 0);
    ~ShellRig();

    std::unique_ptr<CWKAV32App> App();
    // App() plus InitApplication and InitInstance with the arguments (in simulation by default).
    std::unique_ptr<CWKAV32App> Started(std::vector<std::string> arguments = {"-MT"});

    std::filesystem::path DataFolder() const;
    std::string ReadProgramIni(const std::string& section, const std::string& key) const;
    void WriteProgramIni(const std::string& section, const std::string& key, const std::string& value) const;
    std::vector<std::string> BoxTexts() const;
    // The started program's message boxes answered from the queue (with their default button once it is empty),
    // each one kept; both containers outlive the program.
    static void AnswerBoxesFromQueue(CWKAV32App& app, std::vector<MessageBoxRequest>& boxes, std::deque<int>& answers);
    // The text written as a new program file of the installation and opened in the main window as its active
    // document (false when it did not open).
    bool OpenProgram(CWKAV32App& app, const std::string& text) const;

    std::filesystem::path root;
    ShellEnvironment env;
    ProgramId program;
    int edition;
    RecordingOperator op;
};
