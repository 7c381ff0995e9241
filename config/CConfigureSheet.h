#pragma once
// The Tunedeck sheet: the Welcome, General and Control pages over the program INI. Before it shows, it
// brings "Settings"/"CardAddress" in step with the port driver's address and reads the settings; OK
// writes them all ("UsePCI" = 1 first), Cancel writes nothing.

#include <QDialog>
#include <QUrl>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "config/TunedeckSettings.h"

class CPropControl;
class CPropGeneral;
class CPropOpening;
namespace tunedeck {
class CPropertyPageBase;
}
class CHelpWindow;
class QPushButton;
class QTabWidget;

struct SheetSetup {
    QString modelName;                  // "Configure " + this is the caption
    QString title;                      // the control program's title, for the About box
    std::filesystem::path programIni;   // the program INI in the data folder
    std::filesystem::path keyStore;     // the machine key store with the port driver's entry
    std::filesystem::path helpFile;     // the user's guide's chapter on this program
};

class CConfigureSheet : public QDialog {
    Q_OBJECT
public:
    explicit CConfigureSheet(SheetSetup setup, QWidget* parent = nullptr);

    // The settings as read before the sheet showed, and the card address it found.
    const TunedeckSettings& Loaded() const { return loaded_; }
    std::uint32_t CardAddress() const { return cardAddress_; }

    CPropOpening* OpeningPage() const { return opening_; }
    CPropGeneral* GeneralPage() const { return general_; }
    CPropControl* ControlPage() const { return control_; }
    QTabWidget* Tabs() const { return tabs_; }
    QPushButton* AboutButton() const { return about_; }
    // Shows the page (false when the page shown now will not let go).
    bool SetActivePage(int index);

    void OnHelp();
    void OnAbout();
    void accept() override;

    // How the help page is opened (default: in the program's help window); false when it could not be.
    std::function<bool(const QUrl&)> openUrl;
    // How the About box is shown (default: modally).
    std::function<void(QDialog&)> showDialog;

private:
    void OnTabChanged(int index);
    tunedeck::CPropertyPageBase* Page(int index) const;

    SheetSetup setup_;
    TunedeckSettings loaded_;
    std::uint32_t cardAddress_ = kDefaultCardAddress;
    QTabWidget* tabs_;
    CPropOpening* opening_;
    CPropGeneral* general_;
    CPropControl* control_;
    QPushButton* about_;
    int current_ = 0;
    CHelpWindow* help_ = nullptr;
    bool reverting_ = false;
};
