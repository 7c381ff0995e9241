#pragma once
// CInfoManager: the registry of the displays of machine state (tool, pass, line, program length,
// coordinate system, feed, spindle speed, run timer). It keeps the values it handed out last and, when
// polled, tells each display interested in the current run mode only what changed.
//
// The values come as an InfoSnapshot: the machine's own words plus what the run thread recorded at the
// start of the block being executed (InfoBlockRecorder), so that nothing outside the run thread reads the
// run's command blocks. Everything here runs on the user-interface thread.
//
//   manager.AddDisplay(&view);
//   manager.Poll(TakeInfoSnapshot(context));   // every 100 ms
//   manager.SetRunMode(1);                     // 0 stopped, 1 running, 2 estimate, 3 verify

#include <cstdint>
#include <string>
#include <vector>

struct MachineContext;

struct InfoSnapshot {
    int tool = 0;
    int pass = 0;
    bool inSubProgram = false;
    int line = 0;
    int lineCount = 0;
    std::string programName;
    int coordSystem = 0;
    // The block being executed: none, a rapid move, one with a feed, one without.
    enum class Block { None, Rapid, Feed, NoFeed } block = Block::None;
    double blockFeed = 0;
    bool running = false;
    bool paused = false;
    bool feedhold = false;
    bool feedWhilePaused = false;  // capability 0x200: the machine reports its feed while paused
    double linearFeed = 0;
    double maxFeed = 0;
    double spindle = 0;
    double maxSpindle = 0;
    bool metric = false;
};

class CInfoDisplay {
public:
    explicit CInfoDisplay(uint16_t interestMask) : mask_(interestMask) {}
    virtual ~CInfoDisplay() = default;

    bool Serves(int mode) const { return mode >= 0 && mode < 16 && (mask_ & (1u << mode)); }
    int RunMode() const { return mode_; }

    virtual void OnRunModeEnter(int mode) { mode_ = mode; }
    virtual void OnRunModeLeave(int) {}
    virtual void OnTool(int) {}
    virtual void OnPass(int, bool) {}
    virtual void OnLine(int) {}
    virtual void OnLineCount(int) {}
    virtual void OnProgramName(const std::string&) {}
    virtual void OnFeed(double, bool) {}
    virtual void OnSpindle(double) {}
    virtual void OnCoordSystem(int) {}
    virtual void OnTimer() {}

private:
    uint16_t mask_;
    int mode_ = 0;
};

class CInfoManager {
public:
    void AddDisplay(CInfoDisplay* display);
    bool RemoveDisplay(CInfoDisplay* display);
    void SetRunMode(int mode);
    int RunMode() const { return mode_; }
    // OnTimer for the displays of the current mode, then the changed values.
    void Poll(const InfoSnapshot& snapshot);
    void UpdateInfoDisplays(const InfoSnapshot& snapshot, bool force);

private:
    std::vector<CInfoDisplay*> displays_;
    int mode_ = 0;
    int tool_ = 0;
    bool inSub_ = false;
    int pass_ = 0;
    int coord_ = -1;
    int line_ = 0;
    int lineCount_ = 0;
    bool rapid_ = false;
    double feed_ = 0;
    double spindle_ = 0;
    bool forceAll_ = true;
};

// The run thread's record of the block it started last (a run listener); cleared between runs.
void RecordInfoBlock(MachineContext* context);
void ClearInfoBlock();
// The machine's values as the displays want them.
InfoSnapshot TakeInfoSnapshot(MachineContext* context);
