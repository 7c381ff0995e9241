#pragma once
// The Control page: the controller box's generation. The tool-changer group is kept hidden: its
// settings belong to the control program's own set-up.

#include "config/CPropertyPageBase.h"

struct TunedeckSettings;
class QCheckBox;
class QGroupBox;
class QPushButton;

class CPropControl : public tunedeck::CPropertyPageBase {
    Q_OBJECT
public:
    explicit CPropControl(QWidget* parent = nullptr);

    void Load(const TunedeckSettings& settings);
    void Store(TunedeckSettings& settings) const;
    void OnDefaults();
    void OnHowDoITell();

    QCheckBox* NewControllerBox() const { return newBox_; }
    QPushButton* HowDoITellButton() const { return howButton_; }
    QPushButton* DefaultsButton() const { return defaults_; }
    QGroupBox* AtcGroup() const { return atc_; }

private:
    QCheckBox* newBox_;        // 1018
    QPushButton* howButton_;   // 1019
    QPushButton* defaults_;
    QGroupBox* atc_;
};
