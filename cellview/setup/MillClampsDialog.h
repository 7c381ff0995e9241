#pragma once
// MillClampsDialog: what the mills' stock-and-clamps dialogs share over the other clamps dialogs: the part's
// corner and turn in mm or inches as the machine shows lengths, and the selected clamp's position along the table
// and its angle, each a field with a bar that follow each other; a text that is no number, or beyond the range,
// is written again as the scene holds it.
#include "cellview/setup/MillTableScene.h"
#include "cellview/setup/StockClampsDialog.h"

class QLineEdit;
class QScrollBar;

class MillClampsDialog : public StockClampsDialog {
    Q_OBJECT
protected:
    // `tableLength`: the mm of table the clamps' positions run along.
    MillClampsDialog(int templateId, StockSetupEnvironment environment, double tableLength, QWidget* parent);

    virtual clampsetup::MillTableScene& MillScene() = 0;
    clampsetup::FixtureTableScene& StockScene() override { return MillScene(); }
    // What the dialog shows with the part's fields, after they were shown or edited.
    virtual void PartShown() {}
    // A position or angle as its bar shows it.
    virtual int BarValue(double value) const = 0;

    // The part's fields and the place's fields and bars, once made, followed.
    void FollowPartAndPlace();
    void ShowPart();
    // The scene on the preview's table, or without one on a table of its own read from "<base>TABLE.RWX" so that
    // the checks see the clamps; the part held to its range, everything built and the part shown.
    void StandOnTable();
    // The selected clamp's position and angle in their fields and bars.
    void ShowPlaceFields();

    QLineEdit* partEdits_[3] = {};
    QLineEdit* placePos_ = nullptr;
    QLineEdit* placeAngle_ = nullptr;
    QScrollBar* posBar_ = nullptr;
    QScrollBar* angleBar_ = nullptr;
    int current_ = 0;
    int updating_ = 0;  // the dialog writes its own texts: their change notes are not edits

private:
    void OnPartChanged();
    void OnPositionText();
    void OnAngleText();
    void OnPositionBar(int value);
    void OnAngleBar(int value);

    double tableLength_;
};
