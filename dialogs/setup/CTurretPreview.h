#pragma once
// CTurretPreview: Setup Tool Turret's picture (1371) of how the tools are held: the eight-station turret seen
// from above with the chosen station marked, or the manual tool post on its side of the cross slide with its
// tool pointing the way the dialog sets it.
//
//   preview->ShowTurret(3);                          // station 4 marked
//   preview->ShowToolPost(ToolPostLook{true, false, 15.0});

#include <QWidget>

struct ToolPostLook {
    bool rightSide = false;       // the post stands right of the spindle's axis
    bool toolDown = false;        // the tool points down (else up); horizontal on a sideways tool
    double angle = 0;             // the post's turn, degrees
    bool horizontal = false;      // the tool lies across the post
    bool secondPosition = false;  // the tool in the post's second place
};

class CTurretPreview final : public QWidget {
    Q_OBJECT
public:
    explicit CTurretPreview(QWidget* parent = nullptr);
    void ShowTurret(int station);
    void ShowToolPost(const ToolPostLook& look);
    bool ShowsTurret() const { return turret_; }
    QSize sizeHint() const override { return {150, 150}; }
    QSize minimumSizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool turret_ = true;
    int station_ = 0;
    ToolPostLook post_;
};
