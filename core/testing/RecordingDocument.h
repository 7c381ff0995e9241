#pragma once
// RecordingDocument: the run document of tests. It records what the run control did to it (thread-safe) and
// lets a test make the save before a run fail.

#include "core/base/IRunDocument.h"

#include <mutex>
#include <string>
#include <vector>

class RecordingDocument : public IRunDocument {
public:
    explicit RecordingDocument(std::string name = "PART.NC") : name_(std::move(name)) {}

    void SetSaveFails(bool fails) { Locked([&] { saveFails_ = fails; }); }

    // "save", "in-use 1", "in-use 0", "error-position L C", in call order.
    std::vector<std::string> Calls() const { return Locked([&] { return calls_; }); }
    bool InUse() const { return Locked([&] { return inUse_; }); }

    std::string Name() const override { return name_; }
    bool SaveBeforeRun() override
    {
        return Locked([&] {
            calls_.push_back("save");
            return !saveFails_;
        });
    }
    void SetInUse(bool inUse) override
    {
        Locked([&] {
            inUse_ = inUse;
            calls_.push_back(inUse ? "in-use 1" : "in-use 0");
        });
    }
    void SelectErrorPosition(int line, int column) override
    {
        Locked([&] { calls_.push_back("error-position " + std::to_string(line) + " " + std::to_string(column)); });
    }

private:
    template <class F>
    auto Locked(F f) const -> decltype(f())
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return f();
    }

    std::string name_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    bool saveFails_ = false;
    bool inUse_ = false;
};
