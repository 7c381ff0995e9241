#pragma once
// CDlgSetValue: the base of the dialogs with one numeric field per axis (X, Y, Z and, on a four-axis machine,
// the rotary axis), each with its axis letter and unit: Set Position, Go To Position and Setup Backlash.
// Lengths are kept in inches and shown in the machine's unit; the fourth row is left out on a three-axis
// machine and the dialog is one row shorter. The first field has the focus with its text selected.
//
// CDlgSetPosition: the operator types where the machine is, in program coordinates.
//
//   if (ConfirmAtcUnconfigured(context)) CDlgSetPosition::RunDialog(context, frame);

#include <array>

#include "shell/widgets/CDlgBase.h"

class QGridLayout;
class QLabel;
class QLineEdit;
struct MachineContext;

class CDlgSetValue : public CDlgBase {
    Q_OBJECT
public:
    // The axis fields and their labels.
    static constexpr int kFirstField = 1021;
    static constexpr int kFirstLabel = 1025;
    static constexpr int kFirstUnit = 1003;
    // The feed row of Go To Position and Setup Backlash, and its unit.
    static constexpr int kFeedField = 1134;
    static constexpr int kFeedUnit = 1029;

    CDlgSetValue(int templateId, MachineContext* context, QWidget* parent = nullptr);

    // One value per axis: inches for lengths, machine units for the rotary axis.
    std::array<double, 4> values{};
    // Replaces the caption when not empty.
    QString title;

    QLineEdit* Field(int axis) const { return fields_[static_cast<std::size_t>(axis)]; }
    MachineContext* Context() const { return context_; }

    int GetPrecision(int id) const override;

protected:
    // A feed field (per minute, in the machine's length unit) below the axis rows, exchanged with `feed`.
    void AddFeedRow(const QString& label, double& feed);
    // "OK" and "Cancel" at the bottom.
    void AddOkCancel();
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    MachineContext* context_;
    QGridLayout* grid_;
    double* feed_ = nullptr;
    std::array<QLineEdit*, 4> fields_{};
};

class CDlgSetPosition final : public CDlgSetValue {
    Q_OBJECT
public:
    CDlgSetPosition(MachineContext* context, QWidget* parent = nullptr);
    // Fields: machine position - active offset; OK makes them the program position of every axis. 1 on OK.
    static int RunDialog(MachineContext* context, QWidget* parent = nullptr);
};

// Reads the machine position and gives it less the active offset (the program position), per axis.
std::array<double, 4> ProgramPosition(MachineContext* context);
