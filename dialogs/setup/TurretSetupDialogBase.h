#pragma once
// TurretSetupDialogBase: what the lathes' "Setup Tool Turret" dialogs share. "Enable &Tool Turret" switches the
// turret on or off (the program then restarts, after a warning); with the turret the eight stations' tool
// positions ("Graphic"/"ToolPosSt1".."8", Z and X), without it the manual tool post and where the tool stands
// on it ("ToolPosOnPost"). Each dialog adds how it shows the stations and what else it sets of the post; in the
// edition without the 3D window only the switch is offered.
//
// OK writes the settings: a change of the switch first asks (kTurretRestartWarning; No keeps the dialog open),
// then writes "EnableATC" with the axis settings that go with it (WriteTurretEnable); with the 3D window the
// stations or the post shown. The command restarts the program when TurretChanged().

#include <array>

#include "lathe/TurretSettings.h"
#include "platform/Profile.h"
#include "shell/widgets/CDlgBase.h"

class AppProfile;
class CTurretPreview;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QVBoxLayout;
struct MachineContext;

class TurretSetupDialogBase : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kEnable = 1366;

    bool TurretEnabled() const { return enabled_; }
    bool TurretChanged() const { return changed_; }
    QCheckBox* EnableBox() const { return enable_; }
    QGroupBox* TurretGroup() const { return turretGroup_; }
    QGroupBox* PostGroup() const { return postGroup_; }

    void accept() override;

protected:
    // Reads the switch, the stations' and the post's tool positions; `inputSign` is how the switch writes the
    // turret's input settings.
    TurretSetupDialogBase(int templateId, MachineContext* context, AppProfile* profile, bool runwell,
                          TurretInputSign inputSign, QWidget* parent);

    // The dialog's column with the switch at its top.
    QVBoxLayout* EnableColumn();
    // A position field wide enough for eight decimals.
    static QLineEdit* PositionField(QWidget* parent, int id);
    // "&Angle:", field `id` spanning two columns, "deg" in `row` of the post's grid.
    QLineEdit* AddAngleRow(QGridLayout* grid, int row, int id);
    // "Tool position on post:" in `row` of the post's grid, its Z (field `zId`) and X (`xId`) in the two rows
    // below in `unit`.
    void AddPostPositionRows(QGridLayout* grid, int row, int zId, int xId, const QString& unit);
    // Switching the turret shows the set that goes with it.
    void FollowEnableBox();
    // The turret's or the post's set shown (neither without the 3D window), the preview with it; the dialog takes
    // the size of the set shown.
    virtual void ShowGroups();
    virtual void UpdatePreview() = 0;
    // The post's own settings, as OK writes them without the turret.
    virtual void WriteToolPost(plat::ProfileBatch& post) = 0;
    // What OK writes with the 3D window whether or not the turret is on.
    virtual void WriteEither(plat::Profile&) {}

    AppProfile* profile_;
    bool runwell_;
    bool enabled_ = false;
    std::array<ToolPair, 8> stations_{};
    ToolPair post_{};
    double angle_ = 0;
    QGroupBox* turretGroup_ = nullptr;
    QGroupBox* postGroup_ = nullptr;
    CTurretPreview* preview_ = nullptr;

private:
    TurretInputSign inputSign_;
    bool wasEnabled_ = false;
    bool changed_ = false;
    QCheckBox* enable_ = nullptr;
};
