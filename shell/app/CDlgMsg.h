#pragma once
// CDlgMsg: the message bar across the top of the main window. It shows the run's status texts (1237),
// holds the machine paused on a prompt (1238) until the operator continues and the continue conditions
// hold (E-Stop released, shield closed, no limit switch), ends the run on the user-interface thread
// (1239) and opens the chained programs the engine asks for (1241).
//
// CBtnMessage is its message button: four text and background colour pairs, an idle text, one or two
// lines.
//
//   CDlgMsg bar(contextOf, appFlagsOf);
//   bar.ShowPauseMessage("Program Paused", true, false);   // "Program Paused - Press F5 to Continue"
//   bar.ContinueFromPause();                               // F5: true when the run goes on

#include <QColor>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>

#include "core/base/BitSet256.h"
#include "shell/base/TextCells.h"

struct MachineContext;
class AppProfile;

class CBtnMessage final : public QPushButton, public TextCellSource {
    Q_OBJECT
public:
    explicit CBtnMessage(QWidget* parent = nullptr);
    // The text as drawn: one line centred, or two from the top, in the largest font (8 to 14 points)
    // whose lines fit.
    std::vector<TextCell> TextCells() const override;

    // "Display"/"MsgForeColors" and "MsgBackColors": four colour values each (red in the low byte);
    // a key that does not give four numbers keeps the defaults.
    void LoadColors(const AppProfile& profile);
    // Shows the text in the colour pair of the index (0..3); nothing when it is shown already.
    void SetMessage(const QString& text, int index);
    // The idle text again (when a message shows, or always with force).
    void RestoreText(bool force);
    // The idle text; shown at once unless a message shows.
    void SetIdleText(const QString& text);

    QString Shown() const { return shown_; }
    bool ShowingMessage() const { return showingMessage_; }
    bool TwoLines() const { return shown_.contains('\n'); }
    QColor TextColor() const { return textColor_; }
    QColor BackColor() const { return backColor_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Show(const QString& text, int index);
    QRect TextRoom() const;
    QFont TextFont() const;

    std::array<QColor, 4> fore_;
    std::array<QColor, 4> back_;
    QColor textColor_;
    QColor backColor_;
    QString shown_;
    QString idle_;
    bool showingMessage_ = false;
};

class CDlgMsg final : public QWidget {
    Q_OBJECT
public:
    // The application's pause flag is read and written through these (bit 0x1 of the application flags).
    struct AppFlags {
        std::function<void(bool on)> setPause;
        std::function<QWidget*()> mainWindow;  // what takes the main window's keyboard
    };
    CDlgMsg(std::function<MachineContext*()> context, AppFlags app, QWidget* parent = nullptr);
    ~CDlgMsg() override;

    CBtnMessage* MessageButton() const { return message_; }
    QPushButton* ContinueButton() const { return continue_; }
    QPushButton* StopButton() const { return stop_; }
    bool PauseShown() const { return timer_.isActive(); }
    // -1 not evaluated yet; 0x1 shield open, 0x2 E-Stop pressed, 0x4 limit switch active.
    int ContinueState() const { return state_; }

    // Opens a chained program as the running one (the documents' owner sets it); true when attached.
    std::function<bool(const QString& name)> openChainedFile;

    void ShowPauseMessage(const QString& text, bool useLast, bool continueAtOnce);
    bool ContinueFromPause();
    void TryContinue();
    void UpdateContinueState();
    void EndPause(bool resume);

    // The private messages of the run.
    void OnRunStatus(int flags, const QString& text, bool clear);   // 1237
    void OnRunPrompt(const QString& text);                          // 1238
    void OnRunEnded();                                              // 1239
    void OnChainOpen(const QString& name, std::atomic<int>* cell);  // 1241

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Hides Continue and Stop; the main window gets the keyboard when asked or when one of them holds it.
    void HideButtons(bool focusMainWindow);

    std::function<MachineContext*()> contextOf_;
    AppFlags app_;
    CBtnMessage* message_;
    QPushButton* continue_;
    QPushButton* stop_;
    QTimer timer_;
    bool continueAtOnce_ = false;
    MachineContext* context_ = nullptr;
    int state_ = -1;
    BitSet256 savedOutputs_;
    QString lastText_;
    int lastIndex_ = 0;
    bool firstRestore_ = true;
    bool tracking_ = false;
};
