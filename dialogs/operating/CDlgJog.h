#pragma once
// CDlgJog: the jog pad, a picture face in its docking bar CJogBar ("Jog Control", 59403). The operator
// moves the machine by hand with the pad's direction keys, with the numeric keypad and arrow keys while
// keyboard jogging is on, or with the machine's own jog buttons (through the jog monitor's queue). Three
// step sizes (A, B, C: one step per press or key repeat) and a continuous mode (the jog lasts while the
// key or button is held), and three speeds.
//
// Keyboard jogging is on from its activation (a click on the pad's keys, KeyPad, F4 "Activate Jog", a
// letter key of the pad) until the keyboard leaves the pad (tested every 50 ms), a run starts or KeyPad is
// pressed again; only then does the pad take the keys of its table (JogKeys.h). Jogging is allowed while no
// program runs or verifies, or while a run is paused at a pause message on a machine that allows it
// ("Capabilities" 0x200); never during a verification.
//
// A continuous jog stops when its key or button is let go, when none of the held jog keys has been seen
// any more (a release the window system lost: a held key repeats, a key that stopped repeating was let go),
// when the keyboard leaves the pad, and when a limit switch is reached in the jog's direction.
//
// A jog that a limit stops, or refuses, says so on the message bar (with a beep): "Positive Limit Hit (Y)"
// for a limit switch (in simulation the soft limits act as the switches), "Motion Exceeds Soft Limits!"
// where a homed machine's soft limits hold the axis. The next jog that moves freely clears it.
//
// While a page on which the operator touches the tool onto the work is up (the tool-height wizard's jog
// pages turn the surface touch on), the 3D cell stops a jog that meets the work there; from then on the pad
// refuses to jog Z further down, saying why, until the tool has been raised.
//
//   auto* bar = new CJogBar(frame);
//   bar->CreatePad(context, frame, &app.Security(), ProgramId::Zormill);
//   bar->Pad()->SetJogActive(true);

#include <QElapsedTimer>
#include <QPointer>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/controllers/CJogMonitor.h"
#include "dialogs/operating/JogSettings.h"
#include "shell/base/ProgramBuild.h"
#include "shell/docking/CDockFloat.h"
#include "shell/widgets/CScenicDialog.h"

class CMainFrame;
class CODCheckBox;
class QLabel;
class QTimer;
class SecurityTable;
struct MachineContext;

class CDlgJog final : public CScenicDialog, public JogButtonSource {
    Q_OBJECT
public:
    enum Control {
        kStepA = 1058, kStepB = 1059, kStepC = 1060, kContinuous = 1071, kKeyPad = 1062, kWheel = 1064,
        kSlow = 1067, kMedium = 1068, kFast = 1069, kLabelA = 1057, kLabelB = 1065, kLabelC = 1066,
    };
    static constexpr int kStopCode = 4;   // keypad 5: stops a jog
    static constexpr int kHaltCode = 11;  // space: halts the machine
    // A held jog key that has not repeated for this long counts as let go (the window system's first
    // repeat comes well within it).
    static constexpr int kKeyLostMs = 1000;

    CDlgJog(MachineContext* context, CMainFrame* frame, const SecurityTable* security, ProgramId program,
            QWidget* parent = nullptr);
    ~CDlgJog() override;

    // Activates keyboard jogging (true) or checks that it is still on (false); the state after.
    bool SetJogActive(bool activate);
    bool JogActive() const { return keyboardActive_; }
    // F4: activates unless active.
    void ActivateJog();
    // Ends keyboard jogging at once, wherever the keyboard is (a window that turned it on for its own page
    // is left): a run may start right after.
    void EndKeyboardJog();
    bool JogAllowed() const;

    // Start a jog of the code's axes (11 halts, 4 stops a jog): 1 when none started, else 0.
    int StartJog(int code);
    // A jog key's action (0 pressed, 1 released, 2 repeated, 3 command; plus 0x100 from the jog monitor).
    void OnJogKey(int code, int action);
    // The pad's commands (its buttons, the letter keys).
    void OnCommand(int id);
    // A direction key pressed or let go.
    void OnJogButton(int id, bool pressed);
    // The timer's and the jog key's check of a jog in progress.
    void JogTick();

    void SelectStepMode(int mode, bool focus);
    void SelectSpeed(int index);
    int StepMode() const { return stepMode_; }
    int SpeedIndex() const { return speedIndex_; }
    const JogValues& Values() const { return values_; }
    MachineContext* Context() const { return context_; }
    // The values of the settings dialog: the labels and the machine's jog distance follow.
    void SetTriples(const JogValues& values);
    // 0 reads the settings and selects them, 1 writes them.
    void SerializeSettings(bool save);
    // The step labels in the machine's unit.
    void ShowStepLabels();

    // The machine's jog buttons (bit n: button n held), watched by the jog monitor.
    void SetJogButtonState(std::uint32_t bits) { machineButtons_.store(bits); }
    std::uint32_t JogButtonState() override { return machineButtons_.load(); }

    // Keys of the keyboard jog (the pad's filter on the whole application); true when taken.
    bool FilterKey(QKeyEvent* event);

    CODCheckBox* Button(int id) const;
    // The jog code of a direction key (-1 for another control).
    static int CodeOfButton(int id);
    // The axes a code moves and the negative ones among them (the machine's quadrant tables).
    void CodeAxes(int code, std::uint32_t& axes, std::uint32_t& negative) const;
    int GetToolTipText(QWidget* tool, QString& text) override;
    // The limit notice on show (empty when none).
    const QString& LimitNotice() const { return limitNotice_; }
    // The surface touch: on while a touch page is up; turning it off forgets a tool held at the surface.
    void SetSurfaceTouch(bool on);
    bool SurfaceTouch() const { return surfaceTouch_; }
    // A jog met the surface: the tool stands where it stopped and goes no further down until raised.
    void HoldAtSurface();
    bool HeldAtSurface() const;
    static constexpr const char* kSurfaceNotice = "The tool rests on the surface below it: raise it before jogging down.";
    // The bar it sits in (its context menu hides it).
    void SetBar(CDockFloat* bar) { bar_ = bar; }
    // Runs the settings dialog (a double click on the pad, when allowed); tests answer it.
    std::function<void()> runSettings;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnTimer();
    // Turns keyboard jogging on or off (the jog monitor, the machine's jog session, the timer).
    void ChangeJogState(bool on);
    bool FocusWithin() const;
    // The widget is the pad or inside it.
    bool Holds(const QWidget* widget) const;
    void GiveFocusBack();
    bool AnyJogKeyDown() const;
    void PostJogKey(int code, int action);
    void Cycle(int code);
    void BuildControls(ProgramId program);
    void TakeFocus();
    void ShowDirectionPictures();
    QString CodeLabel(int code) const;
    // The axes of the mask that stand at the soft limit of their direction (soft limits enabled, homed).
    std::uint32_t AxesAtSoftLimit(std::uint32_t axes, std::uint32_t negative) const;
    void ShowLimitNotice(const QString& text);
    void ShowLimitHit(std::uint32_t axes, std::uint32_t negative);
    void ShowLimitHeld(std::uint32_t axes, std::uint32_t negative);
    void ShowSoftLimit();
    void ClearLimitNotice();
    // The asked axes that the surface holds: Z downwards while the tool rests on it (forgotten once raised).
    std::uint32_t AxesHeldAtSurface(std::uint32_t axes, std::uint32_t negative);

    MachineContext* context_;
    CMainFrame* frame_;
    const SecurityTable* security_;
    bool keyboardActive_ = false;
    // The pad asked for the keyboard and its window is still being activated: keyboard jogging stays on
    // until the keyboard arrives, or the user clicks or types elsewhere.
    bool focusPending_ = false;
    JogValues values_;
    QTimer* timer_;
    bool moving_ = false;
    bool stopPending_ = false;
    std::uint32_t jogAxes_ = 0;
    std::uint32_t jogNegative_ = 0;
    int stepMode_ = -1;
    int speedIndex_ = -1;
    int jogStyle_ = -1;
    int unitsShown_ = -1;
    bool keyHeld_ = false;
    bool monitorHeld_ = false;
    std::array<QLabel*, 3> stepLabels_{};
    // The held jog keys (key and keypad bit) and when each was last seen down.
    std::map<int, qint64> keysDown_;
    QElapsedTimer keyClock_;
    std::atomic<std::uint32_t> machineButtons_{0};
    std::unique_ptr<CJogMonitor> monitor_;
    QPointer<CDockFloat> bar_;
    QString limitNotice_;
    bool surfaceTouch_ = false;
    std::optional<double> surfaceZ_;  // machine Z where the tool met the surface
};

class CJogBar final : public CDockFloat {
    Q_OBJECT
public:
    explicit CJogBar(QMainWindow* frame);
    // The pad and the bar around it (docked, shown); false when it could not be made.
    bool CreatePad(MachineContext* context, CMainFrame* frame, const SecurityTable* security, ProgramId program);
    CDlgJog* Pad() const { return pad_; }

private:
    CDlgJog* pad_ = nullptr;
};
