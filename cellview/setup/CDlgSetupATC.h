#pragma once
// CDlgSetupATC: the Kavmill's "Setup Tool Holder & ATC". It switches the automatic tool changer on or off and
// names its parallel port, places the carousel on the table (X offset from the table's end, Y across it) and,
// without a tool changer, chooses the spindle's tool holder. The offsets and the holder are written on OK; a change
// of the changer or its port asks first, runs the changer's installer and restarts the program.
//
// "EnableATC" and "ATCPort" are written only once the change is accepted and its installer has succeeded, so that
// a refused question or a failed installer leaves the next start as it was.
#include "shell/widgets/CDlgBase.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class CBtnPreview;

// Runs a command line from a folder and waits for it: 0 when it ended with 0, its exit code otherwise, -1 when it
// could not be started, -2 when it did not end within the time (it is then ended).
int RunAndWait(const std::string& commandLine, const std::filesystem::path& folder, std::chrono::milliseconds timeout);

class CDlgSetupATC : public CDlgBase {
    Q_OBJECT
public:
    enum Control : int {
        kUnitX = 1012, kUnitY = 1013, kPicture = 1017, kEnable = 1020, kPort = 1021, kYOffset = 1023,
        kXOffset = 1024, kXLabel = 1025, kYLabel = 1026, kPortLabel = 1040, kQuickChange = 1462, kR8Collet = 1463,
        kHolderNote = 1464, kHolderGroup = 1465,
    };

    struct Environment {
        std::filesystem::path programIni;   // "Settings" and "Graphic"
        std::filesystem::path programFolder; // where the installer runs
        int edition = 1;                     // 0: the offsets and the holder are not offered
        bool metric = false;
        bool atcActive = false;              // the tool changer is on now
        // The changer's installer ("Settings"/"ATCInstaller"; none: nothing to install) and how long it may take.
        std::string installer;
        std::chrono::milliseconds installerTimeout{60000};
    };

    CDlgSetupATC(Environment environment, QWidget* parent = nullptr);

    bool Enabled() const { return enabled_; }
    int Port() const { return port_; }
    // True when OK changed the tool changer or its port (the program restarts).
    bool ChangerChanged() const { return changed_; }

protected:
    bool DoDataExchange(bool save) override;
    void OnInitDialog() override;

private:
    void UpdateAtcControls();
    void OnOk();

    Environment env_;
    bool enabled_ = false, enabledAtStart_ = false, changed_ = false;
    int port_ = 1, portAtStart_ = 1;
    int holder_ = -1;
    double x_ = 0, y_ = 0;  // the offsets in the display unit
    QCheckBox* enable_ = nullptr;
    QSpinBox* portSpin_ = nullptr;
    QLabel* portLabel_ = nullptr;
    QWidget* offsetWidgets_[7] = {};
    QWidget* holderWidgets_[3] = {};
    CBtnPreview* picture_ = nullptr;
    QRadioButton* quick_ = nullptr;
    QRadioButton* collet_ = nullptr;
};
