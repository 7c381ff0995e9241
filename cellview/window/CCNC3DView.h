#pragma once
// CCNC3DView: the 3D window's main view. It hosts the document's 3D control (whose render window fills it and
// takes its own mouse input) and receives the control's replies and pick notifications: replies go to the
// machine (SETJOINT, the impact stops and the tool wizard's touches), a pick of the machine model's push button (22) or door (18) switches the
// simulated inputs, of the spindle speed knob (20) opens the spindle speed dialog.
#include "cellview/window/CWy3DSim.h"

#include "sim3d/engine/SimConstants.h"

#include <QWidget>

#include <functional>

class CCNC3DDoc;

class CCNC3DView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kControlId = 1001;

    CCNC3DView(CCNC3DDoc& doc, QWidget* parent = nullptr);
    ~CCNC3DView() override;

    // Makes the control; false after "Fail to create 3D".
    bool Create();
    CWy3DSim& Control3D() { return control_; }
    CCNC3DDoc& Doc() { return doc_; }
    sim3d::WindowId Window() const { return window_; }

    // A part of the machine model was picked (its tag); acted on only with the simulated controller.
    void OnObjectPicked(int tag);
    // The lathes take the picks of their own cell (their shield, tailstock and the control's pick notice -1).
    using PickHandler = std::function<void(CCNC3DView& view, int tag)>;
    static void SetPickHandler(PickHandler handler);
    // Runs a command of the main window (the simulated inputs' commands).
    std::function<void(int command)> sendCommand;
    // Whether a page on which the tool is touched onto the work is up (an impact of a jog is then that touch).
    std::function<bool()> surfaceTouch;
    // A jog brought the tool onto the work, where it stopped.
    std::function<void()> toolTouched;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Render();

    CCNC3DDoc& doc_;
    CWy3DSim control_;
    sim3d::WindowId window_ = sim3d::kNoWindow;
};
