#pragma once
// CWizardTool: the tool-height wizard ("Set Tool Offset"). The operator measures the heights (length
// offsets) of the tool library's tools against a reference height: insert the reference tool, jog it to the
// reference height and make that position zero, take it out; then for each tool insert it, jog its tip to
// the same height and keep the Z reading as its height. Tools go in and out by single NC lines run through
// the run engine while the page waits with a 500 ms timer ("M6T%d" and exactly 20 blanks, then "Q1234" to
// have it inserted by hand or "Q4321" to have it taken out).
//
// Pages: 262 welcome (define a reference height or not) -> 263 reference tool options -> 264 insert the
// reference tool -> 265 jog to the reference height (zero) -> 271 remove the reference tool -> 266 set ->
// 267 select a tool -> 268 insert it -> 269 jog it (height) -> 270 complete (more tools, or done).
//
// A tool's height is out of force while it is measured (its offset is 0, so the Z reading is its height), and
// its old height is put back unless a new one was stored; the library is saved when the wizard closes (after a
// question on Cancel; No loads it again from its file). Only the offset is cleared, not the tool: the library
// keeps the tool's height meanwhile, and the 3D cell, which draws the tool from the library, touches with the
// tool as long as it is, so that in simulation a tool measures the height the library gives it.
//
// The reference height is kept in the program INI beside the tool library ("Tools"/"ReferenceHeight": the
// machine Z, in inches, where the reference tool's tip touched). A tool measured later counts from there, not
// from the work zero in force then: the guide has the user give the samples their zero back after the reference
// step, and a Z reading against that zero is no height. Where none is kept (a reference height defined before
// it was kept), the Z reading against the work zero in force is the height, as before.

#include <QFont>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "dialogs/wizards/CWizToolJog.h"

class CListTools;
class CToolLibrary;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
struct MachineContext;

class CWizardTool final : public CWizardSheet {
    Q_OBJECT
public:
    enum Flags {
        kDefineReference = 0x1,   // a reference height is defined in this run of the wizard
        kHeightPending = 0x4,     // the selected tool's height is out of force for measuring
        kHeightStored = 0x8,      // at least one height was stored
        kFinished = 0x10,
        kReferenceInserted = 0x20,
        kMoreTools = 0x40,
    };

    CWizardTool(MachineContext* context, CToolLibrary* library, std::filesystem::path toolFile, CMainFrame* frame);

    int SelectedTool() const { return tool_; }
    // Another tool (a pending height is put back first).
    void SelectTool(int tool);
    int Flags(int bits) const { return flags_ & bits; }
    void SetFlags(int bits, bool on);
    void SetPendingHeight(double height) { pending_ = height; }
    double PendingHeight() const { return pending_; }

    MachineContext* Context() const { return context_; }
    CToolLibrary* Library() const { return library_; }
    CMainFrame* Frame() const { return frame_; }
    // The tool's height in the library, in force again if it was measured; the offsets re-applied.
    void SetToolHeight(int tool, double height);
    // The tool's height out of force while it is measured (its offset 0), the offsets re-applied.
    void MeasureTool(int tool);

    // The machine Z where the reference tool touched, kept in the settings (none when never kept or unreadable).
    std::optional<double> ReferenceHeight() const;
    // The reference tool touched at this machine Z: kept for this run and the next ones.
    void KeepReferenceHeight(double machineZ);
    // The height of the selected tool whose tip is at the reference surface with the machine at machineZ.
    double MeasuredHeight(double machineZ) const;

    static constexpr const char* kReferenceSection = "Tools";
    static constexpr const char* kReferenceKey = "ReferenceHeight";

    // The result shown on the last page: "%.5lf" in inches, "%.4lf" in millimetres, trailing zeros and point
    // dropped.
    static QString HeightText(double inches, bool metric);
    // The line that has a tool put in (insert) or taken out by hand.
    static std::string ToolChangeLine(int tool, bool insert);

protected:
    void OnCancel() override;

private:
    MachineContext* context_;
    CToolLibrary* library_;
    std::filesystem::path toolFile_;
    CMainFrame* frame_;
    int tool_ = 0;
    int flags_ = 0;
    double pending_ = 0;
    // Defined in this run (also when it could not be written to the settings).
    std::optional<double> reference_;
};

// A page whose button runs one tool change and waits for its end.
class CWizToolChange : public CWizardPage {
    Q_OBJECT
public:
    CWizToolChange(CWizardTool* sheet, int templateId, const QString& caption, const QString& text,
                   const QString& buttonText);
    void OnSetActive() override;
    QPushButton* Button() const { return button_; }
    bool Waiting() const;

protected:
    // The line run and the message shown while it runs.
    virtual std::string Line() const = 0;
    virtual QString Message() const = 0;
    // The run has ended normally: the buttons the page offers now.
    virtual void OnChangeDone();
    void RunChange();

    CWizardTool* wizard_;

private:
    // The run is over (or never started): Next only when it ended normally.
    void ChangeEnded();

    QPushButton* button_;
    QTimer* wait_;
    uint64_t run_ = 0;  // the run the button started; 0 when none started
};

// Opens the wizard over the main window (the application's wizard flag is set while it is open).
void StartToolWizard(class CWKAV32App& app);
