/*
 * Keeps a list of coordinate systems and one row of offset fields in step with a table of offsets.
 * The fields belong to the entry numbered editing_, which can differ from the list's current row
 * while a selection change is being handled. Leaving a system first reads its fields into the
 * table, and a refused entry puts the selection back. Derived dialogs build the fields with
 * OffsetFields before RegisterFields hands them to the site.
 */
#include "dialogs/setup/CoordSystemsDialogBase.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/common/MachineUnits.h"
#include "shell/base/ShellStrings.h"

CoordSystemsDialogBase::CoordSystemsDialogBase(MachineContext* context, int columns, QWidget* parent)
    : CDlgBase(172, parent), context_(context), list_(new CListCS(this)), columns_(columns)
{
    setObjectName("172");
    setWindowTitle("Setup Coordinate Systems");
    InitSite(this, context);
}

CoordSystemsDialogBase::~CoordSystemsDialogBase() = default;

QVBoxLayout* CoordSystemsDialogBase::SystemColumn()
{
    list_->setObjectName(QString::number(kList));
    list_->setMinimumWidth(fontMetrics().horizontalAdvance("G59 - User CS 66") + 40);
    auto* column = new QVBoxLayout;
    auto* listLabel = new QLabel("&System", this);
    listLabel->setBuddy(list_);
    column->addWidget(listLabel);
    column->addWidget(list_, 1);
    return column;
}

QGridLayout* CoordSystemsDialogBase::OffsetFields(const QStringList& letters, int shown)
{
    auto* fields = new QGridLayout;
    for (int axis = 0; axis < columns_; ++axis) {
        auto* label = new QLabel(letters[axis], this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kFirstField + axis));
        edit->setMinimumWidth(fontMetrics().horizontalAdvance("-0000.0000") + 12);
        label->setBuddy(edit);
        auto* unit = new QLabel(UnitAbbrevText(context_), this);
        fields->addWidget(label, axis, 0);
        fields->addWidget(edit, axis, 1);
        fields->addWidget(unit, axis, 2);
        fields_[static_cast<std::size_t>(axis)] = edit;
        // Hidden rows are still created and stored, because RegisterFields and the read and show
        // loops run over all columns_ fields.
        if (axis >= shown) {
            label->hide();
            edit->hide();
            unit->hide();
        }
    }
    return fields;
}

void CoordSystemsDialogBase::RegisterFields()
{
    for (int axis = 0; axis < columns_; ++axis)
        AddField(kFirstField + axis, fields_[static_cast<std::size_t>(axis)], kExpression | kLength | kRefuseOutOfRange, 0);
    connect(list_, &QListWidget::currentRowChanged, this, [this] { OnSelectionChange(); });
}

QPushButton* CoordSystemsDialogBase::Button(const char* text, int id)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

double CoordSystemsDialogBase::Stroke(int axis) const
{
    // Without a context or for an axis outside 0 to 3 the stroke is 0, which narrows that field's
    // limits to 0.
    if (!context_ || axis < 0 || axis >= 4) return 0;
    return context_->axes[static_cast<std::size_t>(axis)].stroke;
}

double CoordSystemsDialogBase::GetMaxValue(int id) const
{
    // A field's axis is its id less kFirstField, and its limits are symmetric: with a stroke of 12
    // on axis 1, field 1135 accepts -12 to 12.
    if (id >= kFirstField && id < kFirstField + columns_) return Stroke(id - kFirstField);
    return CDlgBase::GetMaxValue(id);
}

double CoordSystemsDialogBase::GetMinValue(int id) const
{
    if (id >= kFirstField && id < kFirstField + columns_) return -Stroke(id - kFirstField);
    return CDlgBase::GetMinValue(id);
}

void CoordSystemsDialogBase::ShowSystems()
{
    // The last entry is the work system, so the table needs at least one; seven entries give six
    // user rows and the work system as row 6.
    if (table.empty()) table.resize(1);
    {
        // Clearing and refilling the list moves its current row. Unblocked, that would run
        // OnSelectionChange and read the fields' old text into the table.
        const QSignalBlocker block(list_);
        list_->clear();
        const int users = static_cast<int>(table.size()) - 1;
        for (int i = 0; i < users; ++i) {
            char name[16] = {};
            WorkOffsetName(i, name, sizeof name);
            list_->addItem(QString::fromStdString(FormatStr(2001, {name, std::to_string(i + 1)})));
        }
        list_->addItem(Str(2002));
        // An index outside the list falls back to the last row, the work system.
        if (active < 0 || active >= list_->count()) active = list_->count() - 1;
        list_->SetActiveIndex(active);
        list_->setCurrentRow(active);
    }
    // Set by hand, because the blocked signal kept OnSelectionChange from doing it.
    editing_ = active;
}

bool CoordSystemsDialogBase::DoDataExchange(bool save)
{
    // Loading does nothing here; ShowSelection fills the fields for the selected system.
    return save ? ReadFields() : true;
}

bool CoordSystemsDialogBase::ReadFields()
{
    // With no valid entry being edited there is nothing to read, and true lets a selection change
    // go ahead.
    if (!Editing()) return true;
    Vector4& offsets = table[static_cast<std::size_t>(editing_)];
    for (int axis = 0; axis < columns_; ++axis) {
        if (!ColumnRead(axis)) continue;
        // Stops at the first refusal, so columns read before it may already have been stored in
        // the table.
        if (!DDX_SmartEdit(true, kFirstField + axis, offsets[static_cast<std::size_t>(axis)])) return false;
    }
    return true;
}

void CoordSystemsDialogBase::ShowSelection()
{
    if (!Editing()) return;
    Vector4& offsets = table[static_cast<std::size_t>(editing_)];
    for (int axis = 0; axis < columns_; ++axis)
        DDX_SmartEdit(false, kFirstField + axis, offsets[static_cast<std::size_t>(axis)]);
}

void CoordSystemsDialogBase::OnSelectionChange()
{
    // The list has already moved on, but editing_ still names the system being left, so its fields
    // go into the right entry. This has to come before editing_ is updated.
    if (!ReadFields()) {
        // The refused entry keeps its system selected.
        const QSignalBlocker block(list_);
        list_->setCurrentRow(editing_);
        return;
    }
    editing_ = list_->currentRow();
    ShowSelection();
    UpdateControls();
}

bool CoordSystemsDialogBase::SelectSystem(int index)
{
    // Choosing the current row again emits no change signal, so the fields are read directly.
    if (index == list_->currentRow()) return ReadFields();
    list_->setCurrentRow(index);
    // setCurrentRow runs OnSelectionChange before it returns; after a refusal editing_ still holds
    // the old system, which makes this false.
    return editing_ == index;
}

void CoordSystemsDialogBase::MakeActive()
{
    active = list_->currentRow();
    list_->SetActiveIndex(active);
    UpdateControls();
}

void CoordSystemsDialogBase::Copy()
{
    // Reading first includes offsets just typed. The whole entry is then copied, along with
    // columns that have no field.
    if (!ReadFields() || editing_ < 0) return;
    clipboard_ = table[static_cast<std::size_t>(editing_)];
    clipboardFull_ = true;
    UpdateControls();
}

int CoordSystemsDialogBase::Run()
{
    const int result = exec();
    if (result == kGoToOffset) return kGoToOffset;
    // Qt's Rejected is 0, so closing the dialog that way is turned into kCancel, which is 2.
    return result == QDialog::Accepted ? kOk : kCancel;
}
