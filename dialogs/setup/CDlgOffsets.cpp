/*
 * Edits a table of 199 offset registers through a list and one text field. A typed value moves in
 * stages: StoreEdit takes it from the field into the list as a pending change, and RunDialog
 * copies the pending changes into the context after OK, so Cancel needs no undo. List row r stands
 * for register r + 1 throughout. editing_ names the row that owns the field's text, which is why
 * that row is stored before another one is loaded.
 */
#include "dialogs/setup/CDlgOffsets.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "core/base/GeomLib.h"
#include "core/context/MachineContext.h"
#include "core/machine/MachineConfig.h"
#include "dialogs/common/DialogButtons.h"
#include "dialogs/common/MachineUnits.h"
#include "dialogs/setup/SetupListRow.h"
#include "dialogs/tools/ToolChangerRoutines.h"

namespace {

// The machine's Z axis: the axis that carries the letter, else the third.
int ZAxis(const MachineContext* context)
{
    // The search stops at four axes because the position array that OnCurrentZ indexes with the
    // result has four entries.
    for (int axis = 0; axis < context->axisCount && axis < 4; ++axis)
        if (context->axes[static_cast<std::size_t>(axis)].letter == 'Z') return axis;
    return 2;
}

}  // namespace

// Each row as the list draws it: the register number at 5 pixels, the value at the tab stop.
class CListOffsets::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(CListOffsets& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Values come from the list's Value() and not from the item text, so a pending change is
        // drawn in place of the register.
        PaintSetupListRow(painter, option, list_, [&] {
            const int row = index.row();
            const QRect text = option.rect.adjusted(kTextLeft, 0, 0, 0);
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QString::number(row + 1));
            painter->drawText(option.rect.adjusted(list_.TabStop(), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              QString::asprintf("%g", list_.Value(row)));
        });
    }

private:
    CListOffsets& list_;
};

CListOffsets::CListOffsets(QWidget* parent) : QListWidget(parent)
{
    // setItemDelegate does not take ownership; the delegate is freed because its constructor makes
    // the list its parent.
    setItemDelegate(new Delegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void CListOffsets::Bind(const std::vector<double>* registers)
{
    registers_ = registers;
    // Binding drops all pending changes, and must do so before the rows are added, since RowText
    // reads them through Value. The registers are not copied: the vector must outlive the list's
    // use of it.
    changed_.assign(kRegisters, std::nullopt);
    clear();
    for (int row = 0; row < kRegisters; ++row) addItem(RowText(row));
}

double CListOffsets::RegisterValue(int row) const
{
    // Entry 0 of the array belongs to no row. With five entries, row 3 reads entry 4, while row 4
    // would need entry 5 and gives 0.
    const std::size_t n = static_cast<std::size_t>(row) + 1;
    return registers_ && row >= 0 && n < registers_->size() ? (*registers_)[n] : 0.0;
}

double CListOffsets::Value(int row) const
{
    if (row >= 0 && static_cast<std::size_t>(row) < changed_.size() && changed_[static_cast<std::size_t>(row)])
        return *changed_[static_cast<std::size_t>(row)];
    return RegisterValue(row);
}

bool CListOffsets::IsChanged(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < changed_.size() &&
           changed_[static_cast<std::size_t>(row)].has_value();
}

void CListOffsets::SetValue(int row, double value)
{
    if (row < 0 || static_cast<std::size_t>(row) >= changed_.size()) return;
    const double shown = Value(row);
    auto& slot = changed_[static_cast<std::size_t>(row)];
    // The comparison is with the register, not with the last pending value, so typing the old
    // value back cancels the change. With 1.5 in the register, entering 2 and then 1.5 leaves the
    // row unchanged.
    if (std::fabs(value - RegisterValue(row)) <= GetTolerance())
        slot.reset();
    else
        slot = value;
    // The delegate ignores this text; setting it is what makes the view repaint the row.
    if (Value(row) != shown)
        if (QListWidgetItem* line = item(row)) line->setText(RowText(row));
}

int CListOffsets::TabStop() const
{
    const QFontMetrics metrics(font());
    // One average character separates the columns. If the wider text needs 52 pixels in all, the
    // stop moves to 52; if it needs 33, it stays at 40.
    const int needed = kTextLeft + std::max(metrics.horizontalAdvance("Offset"), metrics.horizontalAdvance("199")) +
                       metrics.averageCharWidth();
    return std::max(kTabStop, needed);
}

QString CListOffsets::RowText(int row) const
{
    return QString::asprintf("%d\t%g", row + 1, Value(row));
}

std::vector<std::pair<int, double>> CListOffsets::ChangedValues() const
{
    std::vector<std::pair<int, double>> values;
    // Pairs carry the register number, ready to index the array: a change in row 11 comes out as
    // register 12.
    for (std::size_t row = 0; row < changed_.size(); ++row)
        if (changed_[row]) values.emplace_back(static_cast<int>(row) + 1, *changed_[row]);
    return values;
}

std::vector<TextCell> CListOffsets::TextCells() const
{
    std::vector<TextCell> cells;
    const QRect viewport = this->viewport()->rect();
    for (int row = 0; row < count(); ++row) {
        const QRect line = visualItemRect(item(row));
        // visualItemRect works in viewport coordinates, so rows scrolled out of view fail this
        // test and give no cells.
        if (!line.intersects(viewport)) continue;
        const int tab = TabStop();
        const QRect room(line.left() + kTextLeft, line.top(), tab - kTextLeft, line.height());
        cells.push_back({room, QString::number(row + 1), font()});
        cells.push_back({QRect(line.left() + tab, line.top(), viewport.right() - line.left() - tab, line.height()),
                         QString::asprintf("%g", Value(row)), font()});
    }
    return cells;
}

CDlgOffsets::CDlgOffsets(MachineContext* context, QWidget* parent)
    : CDlgBase(178, parent), context_(context), list_(new CListOffsets(this)), edit_(new QLineEdit(this))
{
    setObjectName("178");
    setWindowTitle("Setup Offsets");
    InitSite(this, context);
    auto* grid = new QGridLayout(this);
    list_->setObjectName(QString::number(kList));
    // Room for the widest number the list shows ("%g" gives at most six digits and an exponent).
    list_->setMinimumWidth(list_->TabStop() + fontMetrics().horizontalAdvance("-8.88888e+88") + 40);
    list_->setMinimumHeight(fontMetrics().height() * 14);
    auto* offsetHeading = new QLabel("Off&set", this);
    offsetHeading->setBuddy(list_);
    auto* valueHeading = new QLabel("Value", this);
    auto* headings = new QHBoxLayout;
    headings->setSpacing(0);
    // Gap and heading width add up to the frame plus TabStop(), which puts "Value" right above the
    // value column.
    headings->addSpacing(CListOffsets::kTextLeft + list_->frameWidth());
    offsetHeading->setFixedWidth(list_->TabStop() - CListOffsets::kTextLeft);
    headings->addWidget(offsetHeading);
    headings->addWidget(valueHeading, 1);
    grid->addLayout(headings, 0, 0);
    grid->addWidget(list_, 1, 0, 4, 1);

    auto* valueLabel = new QLabel("&Value:", this);
    edit_->setObjectName(QString::number(kValueField));
    valueLabel->setBuddy(edit_);
    grid->addWidget(valueLabel, 1, 1);
    grid->addWidget(edit_, 2, 1);
    auto* currentZ = new QPushButton("<- Current &Z", this);
    currentZ->setObjectName(QString::number(kCurrentZ));
    // With auto-default on, Enter would press this button while it has the focus instead of the
    // dialog's default button.
    currentZ->setAutoDefault(false);
    grid->addWidget(currentZ, 3, 1);
    // Row 4 takes the spare height, so the field and button stay beside the top of the list.
    grid->setRowStretch(4, 1);

    auto* note = new QLabel("These offsets are not converted from inch to metric.  Use different offsets for inch and "
                            "metric applications.",
                            this);
    note->setWordWrap(true);
    grid->addWidget(note, 5, 0, 1, 2);
    grid->addWidget(OkCancelButtons(this, Qt::Horizontal, "&OK", "&Cancel"), 6, 0, 1, 2);

    list_->Bind(context ? &context->lengthOffsets : nullptr);
    // The field is registered before the dialog's own handlers are connected: the site sees its changes first.
    AddField(kValueField, edit_, kExpression, 0);
    connect(list_, &QListWidget::currentRowChanged, this, &CDlgOffsets::OnSelectionChange);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        edit_->setFocus();
        edit_->selectAll();
    });
    connect(currentZ, &QPushButton::clicked, this, &CDlgOffsets::OnCurrentZ);
}

void CDlgOffsets::OnInitDialog()
{
    editing_ = 0;
    value_ = list_->Value(0);
    {
        // Unblocked, the row change would run OnSelectionChange, and StoreEdit would read the
        // field before it has been filled and store that in row 0.
        const QSignalBlocker block(list_);
        list_->setCurrentRow(0);
    }
    CDlgBase::OnInitDialog();
    list_->setFocus();
}

bool CDlgOffsets::DoDataExchange(bool save)
{
    if (save) return StoreEdit();
    return DDX_SmartEdit(false, kValueField, value_);
}

bool CDlgOffsets::StoreEdit()
{
    // With no row being edited there is nothing to refuse, so this counts as success.
    if (editing_ < 0) return true;
    double value = list_->Value(editing_);
    // A refused entry returns before the list is touched, and on OK the false result is passed on
    // through DoDataExchange.
    if (!DDX_SmartEdit(true, kValueField, value)) return false;
    list_->SetValue(editing_, value);
    return true;
}

void CDlgOffsets::OnSelectionChange(int row)
{
    // A refused entry leaves its row as it was; the newly selected row is edited all the same.
    StoreEdit();
    // This may move on only after StoreEdit has used the old row. A row of -1 loads 0 and turns
    // later stores into no-ops.
    editing_ = row;
    value_ = list_->Value(row);
    DDX_SmartEdit(false, kValueField, value_);
}

void CDlgOffsets::OnCurrentZ()
{
    // The checks run left to right: the position is not updated unless the confirmation succeeds,
    // and a failed update leaves the field alone.
    if (!context_ || !ConfirmAtcUnconfigured(context_) || !UpdateMachinePosition(context_)) return;
    const int z = ZAxis(context_);
    double position[4] = {};
    GetMachinePosition(context_, position);
    // The active offset is taken off, giving the Z of the program position: machine -2 with offset
    // -0.5 gives -1.5.
    value_ = position[z] - context_->activeOffset[static_cast<std::size_t>(z)];
    // The field is registered without kLength, so the conversion from inches is done here: -1.5
    // becomes -38.1 on a metric machine.
    value_ *= ShownUnitsPerInch(context_);
    // This fills the field alone. The value reaches the list with the next StoreEdit, on a row
    // change or OK.
    DDX_SmartEdit(false, kValueField, value_);
    edit_->setFocus();
    edit_->selectAll();
}

int CDlgOffsets::RunDialog(MachineContext* context, QWidget* parent)
{
    if (!context) return 0;
    CDlgOffsets dialog(context, parent);
    if (dialog.exec() != QDialog::Accepted) return 0;
    const auto changed = dialog.List()->ChangedValues();
    // Register numbers index the array directly, so 200 entries are needed for number 199. New
    // entries start at 0, and existing ones keep their values.
    if (context->lengthOffsets.size() <= static_cast<std::size_t>(CListOffsets::kRegisters))
        context->lengthOffsets.resize(CListOffsets::kRegisters + 1, 0.0);
    for (const auto& [n, value] : changed) context->lengthOffsets[static_cast<std::size_t>(n)] = value;
    // OK without changes still returns 1 but does not mark the offsets as changed.
    if (!changed.empty()) SetExtraFlags(context, kExtraOffsetsChanged, 1);
    return 1;
}
