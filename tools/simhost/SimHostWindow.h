#pragma once
// SimHostWindow: the host's window, a stand-in for any container of the 3D control. It places the control,
// opens a layout in it, hands it the lines typed below the view (or piped to the program), opens and closes
// its serial line, and shows and logs every reply, LINEMSG and notification the control sends back. It
// interprets no command itself and never answers on the serial line.
#include "tools/simhost/HostOptions.h"
#include "tools/simhost/LineFeed.h"

#include "sim3d/engine/ISimHost.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <memory>
#include <string>

class HostLog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace plat {
class VirtualClock;
}
namespace sim3d {
class Wy3DSimWidget;
}

class SimHostWindow final : public QMainWindow, public sim3d::ISimHost {
    Q_OBJECT
public:
    SimHostWindow(HostOptions options, HostLog& log);
    ~SimHostWindow() override;

    // Places a new control (the one before goes with its render window) and opens the layout in the mode of
    // the options, else of its kind; false when no render window was made.
    bool OpenLayout(const std::string& path);
    // Dispatch methods 56 and 57; the first answers whether the line is open.
    bool OpenSerialLine();
    void CloseSerialLine();
    // A line to the control's message method, as typed: it goes out at once.
    void SendLine(const std::string& line);
    // A line of the standard input, or a transcript file's line: it goes out at the feed's pace.
    void FeedLine(const std::string& line);
    void FeedTranscriptLine(const std::string& line);
    // The standard input or the transcript has ended: with --quit-at-end the host may leave once it is all sent.
    void InputEnded();
    // The standard input is piped, not typed: a picture waits for its lines to have gone out and run.
    void ExpectPipedInput() { inputPiped_ = true; }
    // The host's exit status beyond the event loop's: 3 when a fed transcript's reply did not come.
    int ExitStatus() const { return feed_.Stopped() ? 3 : 0; }

    sim3d::Wy3DSimWidget* Control() const { return control_; }

    // The control's replies and notifications.
    void copyData(sim3d::WindowId to, int tag, std::string_view text) override;
    void post(sim3d::WindowId to, std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) override;
    void sendObjectDeleted(sim3d::WindowId to, std::string_view name, int intId) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void PlaceControl();
    void FitControl();
    void ChooseLayout();
    void ShowProperties();
    void Received(const QString& prefix, std::string_view text);
    void UpdateStatus();
    void Tick();
    void PumpFeed();
    void SendToControl(const std::string& line);
    // Lines sent that have drawn no reply yet are noted once they have had their chance: in the modes that run a line
    // at once when the next line goes out, in the CIM simulation (which runs it at its next tick) a second later.
    void NoteUnanswered(bool all);
    void Grab();
    double ElapsedSeconds() const;

    struct SentLine {
        std::string line;
        double at;
    };

    HostOptions options_;
    HostLog& log_;
    LineFeed feed_;
    std::vector<SentLine> unanswered_;
    bool sentThisTick_ = false;
    std::unique_ptr<plat::VirtualClock> clock_;
    QWidget* stage_ = nullptr;
    sim3d::Wy3DSimWidget* control_ = nullptr;
    QPlainTextEdit* replies_ = nullptr;
    QLineEdit* command_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* ticker_ = nullptr;
    QElapsedTimer realTime_;
    std::string layout_;
    int mode_ = 0;
    bool serialOpen_ = false;
    bool inputEnded_ = false;
    bool inputPiped_ = false;
    bool transcript_ = false;
    bool scriptRunning_ = false;
    bool grabPending_ = false;
    bool quitting_ = false;
};
