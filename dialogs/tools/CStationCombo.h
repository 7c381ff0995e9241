#pragma once
// CStationCombo: the owner-drawn list of the tools that may sit in one tool-changer or turret station, each item a
// tool holder carrying its tool's number (the mills), or the lathe tool's outline with its number (the turret)
// (item data: the tool number; 0 is the empty place). The selection field is 34 pixels high, the list's items 30.
//
//   combo->FillForStation(library, 2, 7);   // the empty place, then the library's tools of station 3; tool 7 chosen
//   combo->FillForTurretStation(4, 3);       // the empty place, then the lathe library's tools of station 5

#include <QComboBox>

class CToolLibrary;

class CStationCombo final : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kFieldHeight = 34;
    static constexpr int kItemHeight = 30;

    explicit CStationCombo(QWidget* parent = nullptr);

    // The empty place first, then every tool 1 .. count - 1 of the library that has a type and whose station is
    // this one (station index 0..3 is library station 1..4); the item of `tool` is chosen, the empty place when
    // the tool is 0 or not listed.
    void FillForStation(const CToolLibrary* library, int station, int tool);
    // The same from the lathe tool library for a turret station (index 0..7 is library station 1..8), each item
    // the tool's picture; the tool's name is the item's tip.
    void FillForTurretStation(int station, int tool);
    bool ShowsTurretTools() const { return turret_; }
    // The chosen item's tool (0 for the empty place or no item).
    int Tool() const;
    int ToolAt(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Delegate;
    void DrawItem(QPainter& painter, const QRect& room, int tool, const QPalette& palette) const;
    QSize PictureSize() const;

    bool turret_ = false;
};
