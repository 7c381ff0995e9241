/*
 * Edits the stock's size, its origin and the initial tool position in six text fields. The fields
 * are registered when the page is first shown, and DoDataExchange then carries values between them
 * and the player's settings. Size and origin go straight into the settings, while the tool
 * position stays in the page until the sheet asks for it. Leaving a size or origin field reads the
 * page back and refreshes the preview.
 */
#include "verify/turning/ui/CPropTurnStock.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

#include "core/context/MachineContext.h"

namespace {

// The position in this list is also the index into atStart_, so both loops over it must use the
// same order.
constexpr int kTurnStockFields[6] = {CPropTurnStock::kStockLength,  CPropTurnStock::kStockDiameter, CPropTurnStock::kOriginZ,
                                     CPropTurnStock::kOriginX, CPropTurnStock::kStartZ,   CPropTurnStock::kStartX};

// Leaving a field (after the edit-field support has read it) draws the preview again.
class TurnFieldLeave : public QObject {
 public:
  TurnFieldLeave(QObject* parent, std::function<void()> left) : QObject(parent), left_(std::move(left)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The filter sees the event before the field does. The queued call therefore waits until the
    // field has handled losing the focus, and it is dropped if this object is destroyed first.
    if (event->type() == QEvent::FocusOut) QMetaObject::invokeMethod(this, [this] { left_(); }, Qt::QueuedConnection);
    return false;
  }

 private:
  std::function<void()> left_;
};

}  // namespace

CPropTurnStock::CPropTurnStock(CTurnSolidPlayer* player, double startX, double startZ, QWidget* parent)
    : CPropTurnVerifyBase(157, "Stock", player, parent), startX_(startX), startZ_(startZ) {
  MachineContext* context = GetMachineContext();
  const QString unit = context && context->units.load() == 1 ? "mm" : "in";
  auto* text = new QLabel(
      "Enter the usable dimensions of the stock piece, excluding the amount clamped in the spindle chuck.\n"
      "Set the origin of the stock based on where your 0,0 is set on the machine relative to the left center of "
      "the stock.",
      this);
  text->setWordWrap(true);
  text->setMinimumWidth(260);
  ControlArea()->addWidget(text);
  auto* leave = new TurnFieldLeave(this, [this] { FieldLeft(); });
  auto group = [&](const char* title, std::initializer_list<std::pair<int, const char*>> fields) {
    QWidget* box = title ? static_cast<QWidget*>(new QGroupBox(title, this)) : new QWidget(this);
    auto* grid = new QGridLayout(box);
    if (!title) grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (const auto& [id, label] : fields) {
      auto* edit = new QLineEdit(box);
      edit->setObjectName(QString::number(id));
      edit->setMinimumWidth(80);
      auto* caption = new QLabel(label, box);
      caption->setBuddy(edit);
      grid->addWidget(caption, row, 0);
      grid->addWidget(edit, row, 1);
      grid->addWidget(new QLabel(unit, box), row, 2);
      // The tool position fields get no filter, so leaving one does not trigger FieldLeft.
      if (id != kStartZ && id != kStartX) edit->installEventFilter(leave);
      ++row;
    }
    ControlArea()->addWidget(box);
  };
  group(nullptr, {{kStockLength, "&Length (Z):"}, {kStockDiameter, "&Diameter (X):"}});
  group("Origin", {{kOriginZ, "&Z Axis:"}, {kOriginX, "&X Axis:"}});
  group("Initial Tool Position", {{kStartZ, "Z &Axis:"}, {kStartX, "X Ax&is:"}});
  ControlArea()->addStretch();
}

void CPropTurnStock::OnSetActive() {
  const bool first = !opened_;
  if (first) {
    opened_ = true;
    for (int id : kTurnStockFields) {
      const double value = id == kStartX ? startX_ : id == kStartZ ? startZ_ : 0;
      AddField(id, kExpression | kLength | kRefuseOutOfRange, value);
    }
  }
  CPropTurnVerifyBase::OnSetActive();
  // What the fields held when the page was first shown: a change from it asks for a redraw after OK.
  if (first)
    for (int k = 0; k < 6; ++k) atStart_[k] = Value(kTurnStockFields[k]);
}

double CPropTurnStock::GetMinValue(int id) const {
  switch (id) {
    case kStockLength:
    // The lower limit above zero keeps a stock without length or diameter from being accepted.
    case kStockDiameter: return 0.1;
    case kOriginZ:
    case kOriginX: return -10;
    default: return CPropTurnVerifyBase::GetMinValue(id);
  }
}

double CPropTurnStock::GetMaxValue(int id) const {
  switch (id) {
    case kStockLength: return 12;
    case kStockDiameter: return 4;
    case kOriginZ:
    case kOriginX: return 10;
    default: return CPropTurnVerifyBase::GetMaxValue(id);
  }
}

bool CPropTurnStock::DoDataExchange(bool save) {
  TurnVerifySetup& s = player_->Settings();
  double length = s.stockDim[0], diameter = s.stockDim[1];
  originZ_ = -s.stockOrigin[0];
  originX_ = -s.stockOrigin[1];
  // Each exchange runs only if the ones before it succeeded, so the first refused field ends the
  // chain. The size and origin in the settings change only when all six pass.
  bool ok = DDX_SmartEdit(save, kStockLength, length);
  ok = ok && DDX_SmartEdit(save, kStockDiameter, diameter);
  ok = ok && DDX_SmartEdit(save, kOriginZ, originZ_);
  ok = ok && DDX_SmartEdit(save, kOriginX, originX_);
  ok = ok && DDX_SmartEdit(save, kStartZ, startZ_);
  ok = ok && DDX_SmartEdit(save, kStartX, startX_);
  if (save && ok) {
    s.stockDim = {length, diameter};
    // The sign is turned back here: an origin stored as -1.5 is shown as 1.5 and stored as -1.5
    // again.
    s.stockOrigin = {-originZ_, -originX_};
  }
  return ok;
}

bool CPropTurnStock::IsModified() const {
  // Before the first showing no fields are registered, so there is nothing to compare. Afterwards,
  // a value typed back to what it was counts as unchanged.
  if (!opened_) return false;
  for (int k = 0; k < 6; ++k)
    if (std::fabs(Value(kTurnStockFields[k]) - atStart_[k]) > 1e-12) return true;
  return false;
}

void CPropTurnStock::FieldLeft() {
  // All fields are read, then the preview shows what they say.
  if (!isVisible() || !UpdateData(true)) return;
  Refresh();
}
