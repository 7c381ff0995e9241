/*
 * Builds two radio buttons and two check boxes and moves their state to and from the page's fields
 * in DoDataExchange. The chuck flag also goes into the player's settings, where the preview can
 * use it; the tool's side and the refresh flag stay in the page until Side and AutoRefresh hand
 * them out.
 */
#include "verify/turning/ui/CPropTurnVerTool.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

CPropTurnVerTool::CPropTurnVerTool(CTurnSolidPlayer* player, int side, int autoRefresh, QWidget* parent)
    : CPropTurnVerifyBase(158, "Options", player, parent), side_(side), autoRefresh_(autoRefresh), sideAtStart_(side) {
  showChuck_ = chuckAtStart_ = player->SolidSettings().showChuck;
  auto* tool = new QGroupBox("Tool Position", this);
  auto* column = new QVBoxLayout(tool);
  above_ = new QRadioButton("&Above Stock", tool);
  above_->setObjectName(QString::number(kAbove));
  below_ = new QRadioButton("&Below Stock", tool);
  below_->setObjectName(QString::number(kBelow));
  column->addWidget(above_);
  column->addWidget(below_);
  ControlArea()->addWidget(tool);
  auto* display = new QGroupBox("Display", this);
  auto* rows = new QVBoxLayout(display);
  refresh_ = new QCheckBox("Auto &Refresh on Resize", display);
  refresh_->setObjectName(QString::number(kAutoRefresh));
  chuck_ = new QCheckBox("Show &Chuck and Origin Marker", display);
  chuck_->setObjectName(QString::number(kShowChuck));
  rows->addWidget(refresh_);
  rows->addWidget(chuck_);
  ControlArea()->addWidget(display);
  ControlArea()->addStretch();
  // The chuck's box draws the preview anew at once.
  connect(chuck_, &QCheckBox::clicked, this, [this] {
    UpdateData(true);
    Refresh();
  });
}

bool CPropTurnVerTool::DoDataExchange(bool save) {
  if (save) {
    // Exactly one side is stored: when "Above Stock" is not checked, the result is 1.
    side_ = above_->isChecked() ? 0 : 1;
    autoRefresh_ = refresh_->isChecked() ? 1 : 0;
    showChuck_ = chuck_->isChecked() ? 1 : 0;
    player_->SolidSettings().showChuck = showChuck_;
  } else {
    (side_ == 0 ? above_ : below_)->setChecked(true);
    refresh_->setChecked(autoRefresh_ != 0);
    chuck_->setChecked(showChuck_ != 0);
  }
  return true;
}

bool CPropTurnVerTool::IsModified() const { return side_ != sideAtStart_ || showChuck_ != chuckAtStart_; }
