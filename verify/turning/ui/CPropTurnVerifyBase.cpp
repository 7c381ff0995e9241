/*
 * Joins the preview's mouse callbacks to the working player. Pans and zooms act on the player at
 * once and mark the page as changed, so a cancelled drag must put back the view window saved at
 * its start.
 */
#include "verify/turning/ui/CPropTurnVerifyBase.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "verify/turning/ui/TurnPreviewButton.h"

CPropTurnVerifyBase::CPropTurnVerifyBase(int templateId, const QString& caption, CTurnSolidPlayer* player,
                                         QWidget* parent)
    : CPropertyPageBase(templateId, caption, parent), player_(player) {
  auto* row = new QHBoxLayout(this);
  controls_ = new QVBoxLayout;
  row->addLayout(controls_, 0);
  auto* group = new QGroupBox("Preview", this);
  auto* inside = new QVBoxLayout(group);
  preview_ = new lathe::CVerPreviewButton(group);
  preview_->SetPlayer(player_);
  inside->addWidget(preview_);
  row->addWidget(group, 1);

  preview_->dragStarted = [this] {
    const TurnVerifySetup& s = player_->Settings();
    dragMin_ = s.viewMin;
    dragMax_ = s.viewMax;
    modifiedBeforeDrag_ = modified_;
  };
  preview_->panned = [this](double dz, double dx) {
    TurnVerifySetup& s = player_->Settings();
    // Both corners move by the same offset, so the window keeps its size and the scale does not
    // change.
    s.viewMin = {s.viewMin[0] + dz, s.viewMin[1] + dx};
    s.viewMax = {s.viewMax[0] + dz, s.viewMax[1] + dx};
    if (CViewport* viewport = player_->Viewport())
      viewport->SetWindow({{s.viewMin[0], s.viewMin[1]}, {s.viewMax[0], s.viewMax[1]}});
    Refresh();
    SetModified(true);
  };
  preview_->dragCancelled = [this] {
    TurnVerifySetup& s = player_->Settings();
    s.viewMin = dragMin_;
    s.viewMax = dragMax_;
    // A change made before the drag keeps the page marked; the flag is cleared just when the drag
    // alone had set it.
    if (!modifiedBeforeDrag_) SetModified(false);
    Refresh();
  };
  preview_->zoomed = [this](bool shift) {
    // The two factors are reciprocals, 1.1 and 1/1.1, so a zoom followed by a shifted one
    // multiplies out to 1.
    player_->Zoom(shift ? 0.9090909090909091 : 1.1);
    SetModified(true);
    Refresh();
  };
  // The pages share one player: a page on show draws it at its preview's size.
  preview_->resized = [this] {
    if (isVisible()) Refresh();
  };
}

void CPropTurnVerifyBase::Refresh() {
  if (!player_) return;
  player_->Init(preview_);
  player_->ShowPreviewTool();
  preview_->update();
}

void CPropTurnVerifyBase::OnSetActive() {
  // Later returns to the page skip the load, which would overwrite what the user has set in the
  // controls.
  if (!loaded_) {
    loaded_ = true;
    UpdateData(false);
  }
  Refresh();
}
