#pragma once
// RecordingCellModel: the cell model of tests. A test places parts (children, vertices) and reads
// which queries the core made, in order. Thread-safe. Install it with ScopedCellModel.

#include "core/ICellModel.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class RecordingCellModel : public ICellModel {
public:
    void Attach(int parentTag, int childTag)
    {
        std::lock_guard lock(mutex_);
        children_.insert({parentTag, childTag});
    }
    void Detach(int parentTag, int childTag)
    {
        std::lock_guard lock(mutex_);
        children_.erase({parentTag, childTag});
    }
    void SetVertex(int tag, int vertex, CellPoint p)
    {
        std::lock_guard lock(mutex_);
        vertices_[{tag, vertex}] = p;
    }

    bool HasChildPart(int tag) override
    {
        std::lock_guard lock(mutex_);
        calls_.push_back("child " + std::to_string(tag));
        auto it = children_.lower_bound({tag, -2147483647 - 1});
        return it != children_.end() && it->first == tag;
    }
    bool HoldsPart(int parentTag, int childTag) override
    {
        std::lock_guard lock(mutex_);
        calls_.push_back("holds " + std::to_string(parentTag) + " " + std::to_string(childTag));
        return children_.count({parentTag, childTag}) > 0;
    }
    bool VertexWorld(int tag, int vertex, CellPoint& out) override
    {
        std::lock_guard lock(mutex_);
        calls_.push_back("vertex " + std::to_string(tag) + " " + std::to_string(vertex));
        auto it = vertices_.find({tag, vertex});
        if (it == vertices_.end())
            return false;
        out = it->second;
        return true;
    }

    std::vector<std::string> Calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void ClearCalls()
    {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::set<std::pair<int, int>> children_;
    std::map<std::pair<int, int>, CellPoint> vertices_;
    std::vector<std::string> calls_;
};

class ScopedCellModel {
public:
    explicit ScopedCellModel(ICellModel* model) : previous_(GetCellModel()) { SetCellModel(model); }
    ~ScopedCellModel() { SetCellModel(previous_); }
    ScopedCellModel(const ScopedCellModel&) = delete;
    ScopedCellModel& operator=(const ScopedCellModel&) = delete;

private:
    ICellModel* previous_;
};
