#pragma once
// The General page: off-line start, the default L-factor and run feed, the sub-program limits and the
// display precision. The feed is a length shown in the units chosen on the Welcome page.

#include "config/CPropertyPageBase.h"

struct TunedeckSettings;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CPropGeneral : public tunedeck::CPropertyPageBase {
    Q_OBJECT
public:
    enum FieldId : int { kLFactorId = 1008, kRunFeedId = 1009 };

    explicit CPropGeneral(QWidget* parent = nullptr);

    // Shows the settings (the precision applies to the edit fields from now on).
    void Load(const TunedeckSettings& settings);
    // Takes the page's values; false (message shown) when a field does not read.
    bool Store(TunedeckSettings& settings);
    void SetUnits(bool metric);
    void OnDefaults();

    QCheckBox* RunOffline() const { return offline_; }
    QLineEdit* LFactorEdit() const { return lfactor_; }
    QLineEdit* RunFeedEdit() const { return feed_; }
    QSpinBox* MaxSubsSpin() const { return maxSubs_; }
    QSpinBox* MaxSubDepthSpin() const { return maxSubDepth_; }
    QSpinBox* PrecisionSpin() const { return precision_; }
    QPushButton* DefaultsButton() const { return defaults_; }

private:
    QCheckBox* offline_;     // 1013
    QLineEdit* lfactor_;     // 1008
    QLineEdit* feed_;        // 1009
    QLabel* feedUnits_;
    QSpinBox* maxSubs_;      // 1005 with spin 1014
    QSpinBox* maxSubDepth_;  // 1006 with spin 1015
    QSpinBox* precision_;    // 1010 with spin 1011
    QPushButton* defaults_;  // 1016
};
