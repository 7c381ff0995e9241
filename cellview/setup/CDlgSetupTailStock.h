#pragma once
// CDlgSetupTailStock: "Setup Tailstock", where the lathe's tailstock base and quill stand (mm towards the chuck).
// Each change moves the part in the 3D cell at once; OK keeps the positions in the program's settings, Cancel
// puts the cell back as the settings have it. Both positions stop short of the stock's end (see TailstockTravel).
#include "cellview/setup/TailstockTravel.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>

class QLineEdit;
class QScrollBar;

// The dialog's way into the 3D cell; without a cell both are empty, and the positions are only kept.
struct TailstockCell {
    std::function<std::optional<double>(int tag)> worldX;  // world x of the origin of a machine-model part
    std::function<void(int tag, double mm)> move;          // the part moved mm towards the chuck and drawn
    std::function<std::optional<double>(int tag)> noseX;   // world x of the part's own end towards the chuck
};

class CDlgSetupTailStock : public QDialog {
    Q_OBJECT
public:
    enum Control : int { kBaseUnit = 1012, kQuillUnit = 1013, kBaseBar = 1470, kBaseEdit = 1471, kQuillBar = 1472,
                         kQuillEdit = 1473 };

    CDlgSetupTailStock(std::filesystem::path programIni, bool kavlathe, bool inch, TailstockCell cell,
                       QWidget* parent = nullptr);

    // Limits the value, shows it where asked (or where a limit changed it), keeps it and moves the part.
    int SetPosition(double mm, bool base, bool showText, bool showScroll);

    double Base() const { return base_; }
    double Quill() const { return quill_; }
    int Travel() const { return travel_; }
    std::optional<double> BaseLimit() const { return baseLimit_; }
    // Tests set the figures the cell would give.
    void SetTravel(int travel);
    void SetBaseLimit(std::optional<double> limit) { baseLimit_ = limit; }

    void accept() override;
    void reject() override;

private:
    QLineEdit* Edit(bool base) const { return base ? baseEdit_ : quillEdit_; }
    QScrollBar* Bar(bool base) const { return base ? baseBar_ : quillBar_; }
    void ShowValue(bool base, double mm);
    void OnEdited(bool base);
    void OnScrolled(bool base, int action);

    std::filesystem::path programIni_;
    TailstockRules rules_;
    bool inch_;
    TailstockCell cell_;
    double base_ = 0, quill_ = 0;
    int travel_ = 0;
    std::optional<double> baseLimit_;
    bool ready_ = true;  // false while the dialog writes an edit itself
    QLineEdit* baseEdit_ = nullptr;
    QLineEdit* quillEdit_ = nullptr;
    QScrollBar* baseBar_ = nullptr;
    QScrollBar* quillBar_ = nullptr;
};
