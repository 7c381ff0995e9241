#pragma once
// The tip of the day: one tip after the other from "tips.txt" in the program folder, remembering across
// runs where it stopped ("Tip"/"FilePos") and starting over when the file changed ("Tip"/"TimeStamp").
//
// TipFile reads the tips; CTipDlg shows them with "&Next Tip" and "&Show Tips on Startup".

#include <QDialog>
#include <filesystem>
#include <fstream>
#include <string>

class AppProfile;
class QCheckBox;
class QLabel;
class QPushButton;

class TipFile {
public:
    // Opens the file and goes to the stored position (the start when the file changed since).
    TipFile(const std::filesystem::path& programFolder, AppProfile& profile);
    // The position for the next time is stored while the file is open.
    ~TipFile();
    TipFile(const TipFile&) = delete;
    TipFile& operator=(const TipFile&) = delete;

    bool IsOpen() const { return open_; }
    // The tip shown (with its line end), or the text that says why there is none.
    const std::string& Tip() const { return tip_; }
    // Reads the next tip, wrapping at the end of the file; false when the file holds none.
    bool Next();

private:
    AppProfile& profile_;
    std::ifstream file_;
    bool open_ = false;
    std::string tip_;
};

class CTipDlg final : public QDialog {
    Q_OBJECT
public:
    CTipDlg(const std::filesystem::path& programFolder, AppProfile& profile, QWidget* parent = nullptr);

    QString TipText() const;
    QCheckBox* StartupBox() const { return startup_; }
    QPushButton* NextButton() const { return next_; }

    void accept() override;

private:
    AppProfile& profile_;
    TipFile tips_;
    QLabel* text_;
    QCheckBox* startup_;
    QPushButton* next_;
};

// Whether the tips are shown at start-up ("Tip"/"StartUp" is 0).
bool ShowTipsAtStartup(const AppProfile& profile);
