/*
 * Moves four on/off choices between check boxes and the sheet's copies. DoDataExchange() fills the
 * boxes or reads them back, while the click handlers mark the page as changed or refresh the
 * preview.
 */
#include "verify/mill/ui/CPropVerOptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

QCheckBox* Box(const char* text, int id, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  // The control number serves as object name, such as "1142", so the box can be found by it.
  box->setObjectName(QString::number(id));
  return box;
}

}  // namespace

CPropVerOptions::CPropVerOptions(VerifySetupCopies copies, QWidget* parent)
    : CPropVerifyBase(158, "Options", copies, parent) {
  auto* solid = new QGroupBox("Solid Options", this);
  solidRefresh_ = Box("Auto-&Refresh", 1143, solid);
  (new QVBoxLayout(solid))->addWidget(solidRefresh_);
  auto* cline = new QGroupBox("Centerline Options", this);
  auto* column = new QVBoxLayout(cline);
  clineRefresh_ = Box("&Auto-Refresh", 1144, cline);
  showTool_ = Box("Show &Tool", 1142, cline);
  showRapid_ = Box("Show Rapid &Moves", 1145, cline);
  for (QCheckBox* b : {clineRefresh_, showTool_, showRapid_}) column->addWidget(b);
  ControlArea()->addWidget(solid);
  ControlArea()->addWidget(cline);
  ControlArea()->addStretch();

  // clicked comes from the user and not from setChecked(), so filling the boxes neither marks the
  // page as changed nor flips a setting.
  connect(solidRefresh_, &QCheckBox::clicked, this, [this] { SetChanged(); });
  connect(clineRefresh_, &QCheckBox::clicked, this, [this] { SetChanged(); });
  connect(showTool_, &QCheckBox::clicked, this, [this] {
    // The copy is flipped at once so that the preview is redrawn with the new choice. It stays in
    // step with the box because both start out equal; saving writes the box's state again.
    copies_.cline->showTool = !copies_.cline->showTool;
    RefreshPreview();
  });
}

bool CPropVerOptions::DoDataExchange(bool save) {
  if (save) {
    copies_.solid->autoRefresh = solidRefresh_->isChecked();
    copies_.cline->autoRefresh = clineRefresh_->isChecked();
    copies_.cline->showTool = showTool_->isChecked();
    copies_.cline->showRapid = showRapid_->isChecked();
  } else {
    solidRefresh_->setChecked(copies_.solid->autoRefresh);
    clineRefresh_->setChecked(copies_.cline->autoRefresh);
    showTool_->setChecked(copies_.cline->showTool);
    showRapid_->setChecked(copies_.cline->showRapid);
  }
  return true;
}
