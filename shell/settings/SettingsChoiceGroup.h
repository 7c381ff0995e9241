#pragma once
// SettingsChoiceGroup: the five check boxes of the Save Defaults and Restore Defaults dialogs (the
// settings a backup holds): "A&pplication Settings" 1228, "&Control Setup" 1143, "&Window Positions"
// 1144, "&Tool Library" 1227 and "S&ecurity Settings" 1229. Outside administrator mode the security box
// is hidden and reads as off. Alt+A is the dialogs' "Save &All" and "Restore &All" button, so the first box
// takes P.

#include <QGroupBox>

class QCheckBox;

struct SettingsChoice {
    bool applicationSettings = true;
    bool controlSetup = true;
    bool windowPositions = true;
    bool toolLibrary = true;
    bool securitySettings = true;
};

class SettingsChoiceGroup final : public QGroupBox {
    Q_OBJECT
public:
    SettingsChoiceGroup(const QString& title, const SettingsChoice& choice, bool administrator,
                        QWidget* parent = nullptr);
    // The box of a control id; null for another id.
    QCheckBox* Box(int id) const;
    SettingsChoice Read() const;

private:
    QCheckBox* application_;
    QCheckBox* control_;
    QCheckBox* windows_;
    QCheckBox* tools_;
    QCheckBox* security_;
};
