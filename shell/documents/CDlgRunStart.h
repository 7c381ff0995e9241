#pragma once
// CDlgRunStart: asks which open program to run (or verify) and from which line. A start button on the
// machine (input 32) confirms it as OK does.
//
// CDlgRunSet: the run options among the machine flags (subprograms, single step, optional skip and stop,
// incremental arc centres, warnings as errors, unit mode restored, verify while running).

#include <QDialog>
#include <QList>
#include <QTimer>
#include <cstdint>
#include <functional>

class CNCDoc;
class QComboBox;
class QCheckBox;
class QLineEdit;
class QPushButton;
struct MachineContext;

// What the run-start dialog answers.
struct RunStartChoice {
    CNCDoc* document = nullptr;
    int startLine = 1;  // 1-based, as typed
    bool verify = false;
};

class CDlgRunStart final : public QDialog {
    Q_OBJECT
public:
    CDlgRunStart(const QList<CNCDoc*>& documents, const RunStartChoice& given, bool has3D, MachineContext* context,
                 QWidget* parent = nullptr);

    RunStartChoice Choice() const;
    // One 100 ms tick: the switches polled; input 32 confirms the dialog.
    void OnTimer();
    QPushButton* Verify3DButton() const { return verify3D_; }

    std::function<void()> runSettings;      // "R&un Settings..."
    std::function<void()> verifySettings;   // "V&erify Settings..."
    std::function<void()> verify3DSettings; // "&3D Verify Settings..."

private:
    QList<CNCDoc*> documents_;
    RunStartChoice given_;
    MachineContext* context_;
    QComboBox* program_;
    QLineEdit* startLine_;
    QPushButton* verify3D_;
    QTimer timer_;
};

// The run options: the check box texts and the machine flag each one shows; "inverted" ones show the
// flag clear.
struct RunSetOption {
    int control;
    const char* text;
    std::uint32_t flag;
    bool inverted;
};
extern const RunSetOption kRunSetOptions[8];

class CDlgRunSet final : public QDialog {
    Q_OBJECT
public:
    CDlgRunSet(std::uint32_t flags, QWidget* parent = nullptr);
    // The flags with the boxes' choices applied.
    std::uint32_t Flags(std::uint32_t flags) const;
    QCheckBox* Box(int i) const { return boxes_[i]; }

private:
    QCheckBox* boxes_[8] = {};
};

// Opens the run settings on the context; OK writes the options back through the flag hook.
void RunSettingsCommand(MachineContext* context, QWidget* parent);
