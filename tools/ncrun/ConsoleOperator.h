#pragma once
// ConsoleOperator: the operator of ncrun. Message boxes and the message bar's texts are printed ("box:",
// "message:"); a pause is printed ("pause:") and continued at once, as an operator who always presses Continue.
// "Configure ATC" is printed ("atc:") and answered with the configuration the runner gave (what the emulated tool
// changer holds), or cancelled when it gave none. Every other call is answered as if no window were there.
// Thread-safe.

#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "core/base/IOperator.h"

struct MachineContext;

class ConsoleOperator : public IOperator {
public:
    ConsoleOperator(std::ostream& out, MachineContext* context) : out_(out), context_(context) {}

    std::string LastBox() const;
    // Prints a line of the report in turn with what the operator prints.
    void Print(const std::string& label, const std::string& text);
    // The operator's answer to "Configure ATC".
    void SetAtcConfiguration(const AtcConfiguration& configuration);

    int MessageBox(const MessageBoxRequest& request) override;
    void Beep() override {}
    unsigned KeyState() override { return 0; }
    void SendStatusText(const std::string&) override {}
    void PostAtcStations() override {}
    void PostRunStatus(int flags, const std::string* text) override;
    void SendRunPrompt(const std::string& text) override;
    void SendRunEnded() override {}
    int SendChainPresence() override { return 0; }
    bool PostChainOpen(const std::string&, std::atomic<int>*) override { return false; }
    int CreateProgressDialog(const std::string&, bool) override { return 0; }
    void SetProgressPosition(int, int) override {}
    bool ProgressStopRequested(int) override { return false; }
    void DestroyProgressDialog(int) override {}
    void PumpMessages() override {}
    bool RunAtcConfiguration(AtcConfiguration& configuration) override;

private:
    std::ostream& out_;
    MachineContext* context_;
    mutable std::mutex mutex_;
    std::string lastBox_;
    std::optional<AtcConfiguration> atc_;
};
