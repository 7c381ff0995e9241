/*
 * Edits the stock's size and origin, the spacer height and the tool's start position. The
 * constructor builds the edits and reads the size limits, the first OnSetActive() registers the
 * fields with their values, and DoDataExchange() moves them to and from the settings copy. Limits
 * and settings are compared in inches; millimetres appear only in the texts shown here.
 */
#include "verify/mill/ui/CPropVerStock.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstdio>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "platform/Profile.h"
#include "shell/widgets/ReadOnlyField.h"

namespace {

// Lets a size at its limit pass despite rounding: with a maximum of 20, 20.00005 is accepted and
// 20.001 is not.
constexpr double kCheckSlack = 0.0001;

struct FieldText {
  int id;
  const char* label;
};

}  // namespace

CPropVerStock::CPropVerStock(VerifySetupCopies copies, const std::filesystem::path& limitsFile, int edition,
                             QWidget* parent)
    : CPropVerifyBase(157, "Stock", copies, parent), edition_(edition) {
  MachineContext* context = GetMachineContext();
  // Inches are also the choice when there is no machine context.
  const QString unit = context && context->units.load() == 1 ? "mm" : "in";
  auto group = [&](const char* title, std::initializer_list<FieldText> fields) {
    auto* box = new QGroupBox(title, this);
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const FieldText& f : fields) {
      auto* edit = new QLineEdit(box);
      edit->setObjectName(QString::number(f.id));
      edit->setMinimumWidth(80);
      auto* label = new QLabel(f.label, box);
      label->setBuddy(edit);
      grid->addWidget(label, row, 0);
      grid->addWidget(edit, row, 1);
      grid->addWidget(new QLabel(unit, box), row, 2);
      ++row;
      // Every change, filling the field too, asks for a replay after OK.
      connect(edit, &QLineEdit::textChanged, this, [this] { SetChanged(); });
    }
    ControlArea()->addWidget(box);
  };
  group("Dimensions", {{kStockX, "&Length (X):"}, {kStockY, "&Width (Y):"}, {kStockZ, "&Height (Z):"},
                       {kSpacerZ, "&Spacer (Z):"}});
  group("Origin", {{kOriginX, "&X Axis:"}, {kOriginY, "&Y Axis:"}, {kOriginZ, "&Z Axis:"}});
  group("Initial Tool Position", {{kStartX, "X:"}, {kStartY, "Y:"}, {kStartZ, "Z:"}});
  ControlArea()->addStretch();

  ReadStockLimits(plat::Profile(limitsFile), edition, stockLimit_, spacerLimit_, -1, true);
  for (ProfileVector* v : {&stockLimit_, &spacerLimit_})
    for (double& c : *v) c = c / 0.0254 < 0 ? 0 : c / 0.0254;
}

void CPropVerStock::OnSetActive() {
  // The fields are added on the first visit only; coming back to the page must not add them again.
  if (!opened_) {
    opened_ = true;
    const VerifySettings& s = *copies_.settings;
    const double values[] = {s.stockDim[0],    s.stockDim[1],    s.stockDim[2],    s.spacerDim[2],
                             s.stockOrigin[0], s.stockOrigin[1], s.stockOrigin[2], s.initToolPos[0],
                             s.initToolPos[1], s.initToolPos[2]};
    // Runs parallel to values: entry k of one belongs to entry k of the other, so a new field goes
    // at the same place in both and into the loop's count.
    const int ids[] = {kStockX, kStockY, kStockZ, kSpacerZ, kOriginX, kOriginY, kOriginZ, kStartX, kStartY, kStartZ};
    for (int k = 0; k < 10; ++k) AddField(ids[k], kExpression | CSmartEditSite::kLength, values[k]);
    // The machine cell's stock and vise dialogs set the sizes there: the fields show them, and look it.
    if (edition_ != 0)
      for (int id : {kStockX, kStockY, kStockZ, kSpacerZ})
        ShowAsReadOnly(qobject_cast<QLineEdit*>(Control(id)),
                       "Set with the stock set-up of the 3D cell (Setup, Stock & Vise; Stock & Clamps on the router).");
  }
  CPropVerifyBase::OnSetActive();
}

double CPropVerStock::GetMinValue(int id) const {
  // The spacer is left to the base class, as it may have no height at all, unlike the stock.
  if (id == kStockX || id == kStockY || id == kStockZ) return kSmallestStock;
  return CPropVerifyBase::GetMinValue(id);
}

bool CPropVerStock::CheckSize(int id, double value, double maximum, const char* what) {
  const double minimum = id == kSpacerZ ? 0 : kSmallestStock;
  if (value >= minimum - kCheckSlack && value <= maximum + kCheckSlack) return true;
  MachineContext* context = GetMachineContext();
  const bool metric = context && context->units.load() == 1;
  char number[64], text[160];
  // The limit is shown in the user's unit: 20 inches reads "508" in metric. Fifteen digits with %g
  // hide the rounding of the product and drop trailing zeros.
  std::snprintf(number, sizeof number, "%.*g", 15, metric ? maximum * 25.4 : maximum);
  std::snprintf(text, sizeof text, "The maximum %s is %s %s.", what, number, metric ? "mm" : "inch");
  MessageBoxRequest box;
  box.text = text;
  box.icon = MsgIcon::Warning;
  Operator().MessageBox(box);
  // Puts the user back in the field at fault with its text selected, ready to be typed over.
  if (QWidget* field = Control(id)) {
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
  }
  return false;
}

bool CPropVerStock::DoDataExchange(bool save) {
  VerifySettings& s = *copies_.settings;
  if (save) {
    // The sizes are read into sizes_ and checked before anything is stored, so a size that is
    // refused leaves the settings copy as it was.
    const int sizeIds[] = {kStockX, kStockY, kStockZ, kSpacerZ};
    for (int k = 0; k < 4; ++k)
      if (!DDX_SmartEdit(true, sizeIds[k], sizes_[k])) return false;
    if (!CheckSize(kStockX, sizes_[0], stockLimit_[0], "stock length") ||
        !CheckSize(kStockY, sizes_[1], stockLimit_[1], "stock width") ||
        !CheckSize(kStockZ, sizes_[2], stockLimit_[2], "stock height") ||
        !CheckSize(kSpacerZ, sizes_[3], spacerLimit_[2], "spacer height"))
      return false;
  }
  // Serves both directions. The first field that fails stops the rest, but fields before it have
  // already been exchanged.
  bool ok = true;
  ok = ok && DDX_SmartEdit(save, kStockX, s.stockDim[0]);
  ok = ok && DDX_SmartEdit(save, kStockY, s.stockDim[1]);
  ok = ok && DDX_SmartEdit(save, kStockZ, s.stockDim[2]);
  ok = ok && DDX_SmartEdit(save, kSpacerZ, s.spacerDim[2]);
  ok = ok && DDX_SmartEdit(save, kOriginX, s.stockOrigin[0]);
  ok = ok && DDX_SmartEdit(save, kOriginY, s.stockOrigin[1]);
  ok = ok && DDX_SmartEdit(save, kOriginZ, s.stockOrigin[2]);
  ok = ok && DDX_SmartEdit(save, kStartX, s.initToolPos[0]);
  ok = ok && DDX_SmartEdit(save, kStartY, s.initToolPos[1]);
  ok = ok && DDX_SmartEdit(save, kStartZ, s.initToolPos[2]);
  return ok;
}
