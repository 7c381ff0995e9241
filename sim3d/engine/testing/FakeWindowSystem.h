/*
 * Stands in for the real windowing layer by keeping its state in public members that a test sets
 * beforehand and inspects afterwards. Window calls work on a map keyed by id, and calls for an
 * unknown id change nothing there. A draw is recorded at once, without waiting for a paint. Work
 * posted from other threads waits in a list until the test calls runPosted.
 */
#pragma once
// A windowing layer for tests: windows are numbers with sizes, message boxes are recorded and
// answered from a queue (kIdOk, or the next answer given), and every drawn view is counted with its
// overlay kept.
#include "sim3d/engine/IWindowSystem.h"

#include "gfx/Camera.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sim3d::testing {

class FakeWindowSystem : public IWindowSystem {
public:
    struct Window {
        WindowId parent = kNoWindow;
        std::string className, title;
        WindowSize size{400, 300};
        bool scrollBarShown = false;
        int scrollPosition = 0;
    };
    struct Box {
        WindowId owner;
        std::string text, caption;
        unsigned style;
    };
    struct Draw {
        WindowId window;
        Overlay overlay;
        gfx::Vec3 cameraPosition;
    };

    // A window the host owns (a container or an extra view's window).
    WindowId addHostWindow(WindowSize size = {400, 300})
    {
        // Ids count up from 100 and are not reused, so the id of a destroyed window stays invalid.
        WindowId id = next_++;
        windows[id] = Window{kNoWindow, "Host", "", size};
        return id;
    }

    WindowId createChildWindow(WindowId container, const std::string& className, const std::string& title,
                               WindowSize size) override
    {
        // Set failCreate to test a failed creation; no id is used up and nothing is recorded.
        if (failCreate) return kNoWindow;
        WindowId id = next_++;
        windows[id] = Window{container, className, title, size};
        return id;
    }
    void destroyWindow(WindowId window) override { windows.erase(window); }
    bool isWindow(WindowId window) override { return windows.count(window) != 0; }
    WindowSize clientSize(WindowId window) override
    {
        auto it = windows.find(window);
        // An unknown window measures 0 by 0, which RenderViewRect takes as no usable client area.
        return it == windows.end() ? WindowSize{0, 0} : it->second.size;
    }
    WindowRect screenRect(WindowId window) override
    {
        WindowSize s = clientSize(window);
        // The origin is the same for any window, so screen coordinates differ from client ones by
        // (10, 20).
        return {10, 20, s.width, s.height};
    }
    void resizeWindow(WindowId window, int width, int height) override
    {
        // The client size becomes exactly the size asked for: a shown scroll bar takes nothing off
        // it.
        if (auto it = windows.find(window); it != windows.end()) it->second.size = {width, height};
    }
    void updateTopLevel(WindowId) override { ++topLevelUpdates; }
    WindowSize screenSize() override { return screen; }
    void showVerticalScrollBar(WindowId window) override
    {
        if (auto it = windows.find(window); it != windows.end()) it->second.scrollBarShown = true;
    }
    void setVerticalScrollPosition(WindowId window, int position) override
    {
        if (auto it = windows.find(window); it != windows.end()) it->second.scrollPosition = position;
    }
    void setCursor(std::string_view name) override { cursor = std::string(name); }
    void captureMouse(WindowId window) override { captured = window; }
    void releaseMouse() override { captured = kNoWindow; }
    void centreCursor(WindowId) override {}
    // Keeps just the last duration, for the test to check; no input is held back.
    void discardMouseInput(WindowId, int milliseconds) override { discardedMs = milliseconds; }
    int messageBox(WindowId owner, std::string_view text, std::string_view caption, unsigned style) override
    {
        boxes.push_back({owner, std::string(text), std::string(caption), style});
        // With no answer queued even a yes/no box returns kIdOk, so a test that needs kIdYes or
        // kIdNo must queue it first.
        if (answers.empty()) return kIdOk;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    void beep() override { ++beeps; }
    // Callable from any thread, as the real layer's is.
    void postToUiThread(std::function<void()> work) override
    {
        std::lock_guard lock(postedMutex_);
        posted.push_back(std::move(work));
    }
    void drawView(WindowId window, gfx::Scene&, gfx::Camera& camera, const Overlay& overlay) override
    {
        // The camera's position is read now, so moving the camera later does not change the
        // recorded draw.
        draws.push_back({window, overlay, camera.position()});
    }

    // Runs the work posted from other threads (the pumping of render windows' receivers).
    void runPosted()
    {
        // Runs until the list is empty, so work posted by the work itself runs in the same call;
        // work that always posts itself again would never let it return.
        for (;;) {
            std::function<void()> work;
            {
                // The lock is released before the work runs: the work may call postToUiThread, and
                // locking a std::mutex twice in one thread is not allowed.
                std::lock_guard lock(postedMutex_);
                if (posted.empty()) return;
                work = std::move(posted.front());
                posted.erase(posted.begin());
            }
            work();
        }
    }
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> out;
        for (const Box& b : boxes) out.push_back(b.text);
        return out;
    }

    std::map<WindowId, Window> windows;
    std::vector<Box> boxes;
    std::deque<int> answers;
    std::vector<Draw> draws;
    // Guarded by postedMutex_ only inside postToUiThread and runPosted; a test reading it directly
    // must do so when no other thread is posting.
    std::vector<std::function<void()>> posted;
    std::string cursor;
    WindowId captured = kNoWindow;
    WindowSize screen{1024, 768};
    int beeps = 0, topLevelUpdates = 0, discardedMs = 0;
    bool failCreate = false;

private:
    std::mutex postedMutex_;
    WindowId next_ = 100;
};

}  // namespace sim3d::testing
