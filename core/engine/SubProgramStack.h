#pragma once
// SubProgramStack: the sub-program calls and program repeats in progress. The engine record owns one, and the
// program flow (core/engine/ProgramFlow.h) works it: the stack knows nothing of either, so the record can hold it.

#include <cstddef>
#include <cstdint>
#include <vector>

struct SubProgramEntry {
    int32_t startLine = 0;
    int32_t returnLine = 0;
    int32_t repeatsLeft = 0;
    int32_t savedPass = 1;
};

class SubProgramStack {
public:
    explicit SubProgramStack(int depth) : capacity_(depth) { entries_.reserve(static_cast<size_t>(depth)); }
    int Capacity() const { return capacity_; }
    int Depth() const { return static_cast<int>(entries_.size()); }
    bool Push(const SubProgramEntry& e)
    {
        if (Depth() >= capacity_) return false;
        entries_.push_back(e);
        return true;
    }
    void Pop() { entries_.pop_back(); }
    SubProgramEntry& Top() { return entries_.back(); }
    void Clear() { entries_.clear(); }

private:
    int capacity_;
    std::vector<SubProgramEntry> entries_;
};
