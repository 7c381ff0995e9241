#pragma once
// CMachineInfoView: the Machine Info window. Eight cells (tool, its diameter, feed, spindle, pass,
// coordinate system, block and program length), the run timer, and the program lines before, at and
// after the running one. It is a display of CInfoManager for every run mode but the estimate.

#include <QString>
#include <QWidget>
#include <array>
#include <chrono>

#include "shell/CInfoManager.h"

struct MachineContext;

class CMachineInfoView final : public QWidget, public CInfoDisplay {
    Q_OBJECT
public:
    static constexpr uint16_t kInterestMask = 0xFFEB;

    CMachineInfoView(MachineContext* context, bool lathe, QWidget* parent = nullptr);

    QString CellName(int cell) const { return names_[static_cast<std::size_t>(cell)]; }
    QString CellValue(int cell) const { return values_[static_cast<std::size_t>(cell)]; }
    QString TimerText() const { return timer_; }
    // The three program lines around the running one ("%5ld %s"), brought up to date.
    std::array<QString, 3> ProgramLines();

    void OnRunModeEnter(int mode) override;
    void OnRunModeLeave(int mode) override;
    void OnTool(int tool) override;
    void OnPass(int pass, bool inSubProgram) override;
    void OnLine(int line) override;
    void OnLineCount(int count) override;
    void OnFeed(double feed, bool rapid) override;
    void OnSpindle(double speed) override;
    void OnCoordSystem(int system) override;
    void OnTimer() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SetCell(int cell, const QString& value);

    MachineContext* context_;
    bool lathe_;
    std::array<QString, 8> names_;
    std::array<QString, 8> values_;
    QString timer_;
    std::array<QString, 3> lines_;
    std::array<int, 3> shownLine_{-3, -3, -3};
    std::array<int, 3> wantedLine_{-3, -3, -3};
    std::chrono::steady_clock::time_point start_;
    long lastSecond_ = -1;
};
