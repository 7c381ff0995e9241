#pragma once
// CDlgSetupACC: "Setup ACC", which accessory sits on the lathe's two accessory outputs (a shield opener, an air
// chuck) and, for a manual chuck, which stock holder is used. Nothing is written before the operator has
// confirmed: a change of the shield opener asks first (the program starts again for it), and a No keeps the
// dialog open with the settings untouched, so that a later Cancel leaves everything as it was.
#include <QDialog>

#include <filesystem>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

class CDlgSetupACC : public QDialog {
    Q_OBJECT
public:
    enum Control : int { kShieldBox = 1000, kChuckBox = 1001, kShieldList = 1370, kChuckList = 1371,
                         kHolderFirst = 1466, kHolderSecond = 1467, kHolderGroup = 1468 };

    // edition 0 (the plain program) has no air chuck or stock holder to choose. restart: the program is to start
    // again (the shield opener was switched).
    CDlgSetupACC(std::filesystem::path programIni, int edition, bool kavlathe, std::function<void()> restart,
                 QWidget* parent = nullptr);

    // After OK: the chuck, an output or the stock holder differs from before (the cell must be built again).
    bool Changed() const { return changed_; }

    void accept() override;

private:
    // kind 0 at the start, 1 after the shield's box or list, 2 after the chuck's.
    void UpdateControls(int kind);

    std::filesystem::path programIni_;
    std::function<void()> restart_;
    QCheckBox* shield_ = nullptr;
    QCheckBox* chuck_ = nullptr;
    QComboBox* shieldList_ = nullptr;
    QComboBox* chuckList_ = nullptr;
    QGroupBox* holderGroup_ = nullptr;
    QRadioButton* holders_[2] = {};
    int startChuck_ = 0, startChuckOutput_ = 0, startShieldOutput_ = 0, startHolder_ = 0;
    bool changed_ = false;
};
