/*
 * Keeps a small in-memory tree of part tags with vertices and sizes, answers cell queries from it
 * and logs each query or change as a line of text. The methods a test uses to place parts or read
 * results leave no log entry. Most of the interface calls pass through Note, which runs the test's
 * hook first and then logs and acts under the single mutex. ScopedCellModel makes such a model the
 * current one and puts the former one back.
 */
#pragma once
// RecordingCellModel: the cell model of tests. A test places parts (children, vertices, sizes) and reads
// which queries and changes the core made, in order. Re-attached parts move in its tree, so the queries
// see them where the core put them. Thread-safe; OnCall (when set) runs at every call, outside the
// model's lock, on the caller's thread. Install it with ScopedCellModel.

#include "core/base/ICellModel.h"

#include <cstdio>
#include <functional>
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
        // Adds a pair without removing an earlier parent, unlike ReattachPart. Attaching the same
        // pair twice changes nothing.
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
    // Needed just for a part with neither parent nor children, since HasPart also finds tags
    // through the tree.
    void AddPart(int tag)
    {
        std::lock_guard lock(mutex_);
        parts_.insert(tag);
    }
    void SetPartSize(int tag, CellPoint own, CellPoint world)
    {
        std::lock_guard lock(mutex_);
        sizes_[tag] = {own, world};
    }
    void SetShowsMachineModel(bool on)
    {
        std::lock_guard lock(mutex_);
        showsModel_ = on;
    }
    void OnCall(std::function<void(const std::string& call)> f)
    {
        std::lock_guard lock(mutex_);
        onCall_ = std::move(f);
    }
    ToolCuttingData CuttingData() const
    {
        std::lock_guard lock(mutex_);
        return cutting_;
    }

    bool HasChildPart(int tag) override
    {
        std::lock_guard lock(mutex_);
        calls_.push_back("child " + std::to_string(tag));
        // The smallest int as child makes this the first pair whose parent is at least tag. With
        // pairs (5,7) and (9,1), tag 5 lands on (5,7) and is found, while tag 6 lands on (9,1) and
        // is not. The value is written as a subtraction because 2147483648 does not fit an int.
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
        // A vertex the test never placed is logged all the same, and out stays untouched.
        if (it == vertices_.end())
            return false;
        out = it->second;
        return true;
    }

    bool ShowsMachineModel() override { return Note("shows-model", [&] { return showsModel_; }); }
    bool HasPart(int tag) override
    {
        return Note("part " + std::to_string(tag), [&] {
            if (parts_.count(tag))
                return true;
            for (const auto& [parent, child] : children_)
                if (parent == tag || child == tag)
                    return true;
            return false;
        });
    }
    void SetJointTranslation(int tag, CellPoint offset) override
    {
        char text[96];
        // The %g form drops trailing zeros, so a lift of 0.053 on part 301 is logged as "joint 301
        // 0 0.053 0". Expected strings in tests must match that form.
        std::snprintf(text, sizeof text, "joint %d %g %g %g", tag, offset.x, offset.y, offset.z);
        Note(text, [] { return true; });
    }
    void ReattachPart(int tag, int parentTag, int markTag) override
    {
        Note("attach " + std::to_string(tag) + " to " + std::to_string(parentTag) + " at " + std::to_string(markTag),
             [&] {
                 // Every pair with this part as child goes before the new one is added, so the
                 // part ends with one parent. Moving 101 from 301 to 100 leaves (100,101); the
                 // children of 101 follow, as their pairs name it as parent. The mark appears in
                 // the log alone.
                 for (auto it = children_.begin(); it != children_.end();)
                     it = it->second == tag ? children_.erase(it) : std::next(it);
                 children_.insert({parentTag, tag});
                 return true;
             });
    }
    bool PartSize(int tag, CellPoint& own, CellPoint& world) override
    {
        return Note("size " + std::to_string(tag), [&] {
            auto it = sizes_.find(tag);
            if (it == sizes_.end())
                return false;
            own = it->second.first;
            world = it->second.second;
            return true;
        });
    }
    void SetCuttingData(const ToolCuttingData& data) override
    {
        char text[128];
        std::snprintf(text, sizeof text, "cutting %g %g %g %d", data.lengthFactor, data.radius, data.angle,
                      data.shapeTag);
        Note(text, [&] {
            cutting_ = data;
            return true;
        });
    }
    void SetRendering(bool on) override { Note(on ? "SETRENDER 1" : "SETRENDER 0", [] { return true; }); }
    void Render() override { Note("RENDER", [] { return true; }); }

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
    // The hook is copied under the lock but called after its release, because the mutex is not
    // recursive and a hook that used the model would otherwise deadlock. The hook runs before the
    // call is logged, so changes it makes are seen by f. f itself runs with the lock held and must
    // not call the model's locking methods.
    template <class F>
    bool Note(const std::string& call, F f)
    {
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard lock(mutex_);
            hook = onCall_;
        }
        if (hook)
            hook(call);
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
        return f();
    }

    mutable std::mutex mutex_;
    // Pairs are (parent, child), sorted by parent first, which the search in HasChildPart relies
    // on.
    std::set<std::pair<int, int>> children_;
    std::map<std::pair<int, int>, CellPoint> vertices_;
    std::vector<std::string> calls_;
    std::set<int> parts_;
    std::map<int, std::pair<CellPoint, CellPoint>> sizes_;
    ToolCuttingData cutting_;
    bool showsModel_ = true;
    std::function<void(const std::string&)> onCall_;
};

// Neither model is owned, so both must outlive the scope. Nested scopes restore correctly when
// they end in reverse order.
class ScopedCellModel {
public:
    explicit ScopedCellModel(ICellModel* model) : previous_(GetCellModel()) { SetCellModel(model); }
    ~ScopedCellModel() { SetCellModel(previous_); }
    ScopedCellModel(const ScopedCellModel&) = delete;
    ScopedCellModel& operator=(const ScopedCellModel&) = delete;

private:
    ICellModel* previous_;
};
