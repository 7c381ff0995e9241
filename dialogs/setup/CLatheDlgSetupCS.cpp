#include "dialogs/setup/CLatheDlgSetupCS.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/common/DialogButtons.h"
#include "dialogs/common/MachineUnits.h"
#include "dialogs/setup/CDlgSetupCS.h"
#include "shell/base/ShellStrings.h"

namespace {

QPushButton* CsButton(QWidget* parent, const char* text, int id)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CLatheDlgSetupCS::CLatheDlgSetupCS(MachineContext* context, QWidget* parent)
    : CDlgBase(172, parent), context_(context), list_(new CListCS(this))
{
    setObjectName("172");
    setWindowTitle("Setup Coordinate Systems");
    InitSite(this, context);
    list_->setObjectName(QString::number(kList));
    list_->setMinimumWidth(fontMetrics().horizontalAdvance("G59 - User CS 66") + 40);

    auto* left = new QVBoxLayout;
    auto* listLabel = new QLabel("&System", this);
    listLabel->setBuddy(list_);
    left->addWidget(listLabel);
    left->addWidget(list_, 1);

    // Offsets of the selected system from the reference point: Z (axis 0) and X (axis 1).
    auto* fields = new QGridLayout;
    static const char* const kLetters[] = {"&Z:", "&X:"};
    for (int axis = 0; axis < 2; ++axis) {
        auto* label = new QLabel(kLetters[axis], this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kFieldZ + axis));
        edit->setMinimumWidth(fontMetrics().horizontalAdvance("-0000.0000") + 12);
        label->setBuddy(edit);
        fields->addWidget(label, axis, 0);
        fields->addWidget(edit, axis, 1);
        fields->addWidget(new QLabel(UnitAbbrevText(context), this), axis, 2);
        fields_[static_cast<std::size_t>(axis)] = edit;
    }
    activeBox_ = new QCheckBox("Active &Offset", this);
    activeBox_->setObjectName(QString::number(kActive));
    fields->addWidget(activeBox_, 2, 0, 1, 3);
    left->addLayout(fields);

    auto* buttons = new QVBoxLayout;
    auto* copy = CsButton(this, "&Copy Offsets", kCopy);
    paste_ = CsButton(this, "&Paste Offsets", kPaste);
    auto* goTo = CsButton(this, "&Go To Offset", kGoTo);
    buttons->addWidget(OkCancelButtons(this, Qt::Vertical));
    buttons->addSpacing(12);
    for (QPushButton* b : {copy, paste_, goTo}) buttons->addWidget(b);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    for (int axis = 0; axis < 2; ++axis)
        AddField(kFieldZ + axis, fields_[static_cast<std::size_t>(axis)], kExpression | kLength | kRefuseOutOfRange, 0);
    connect(list_, &QListWidget::currentRowChanged, this, [this] { OnSelectionChange(); });
    connect(activeBox_, &QCheckBox::clicked, this, [this] { MakeActive(); });
    connect(copy, &QPushButton::clicked, this, &CLatheDlgSetupCS::Copy);
    connect(paste_, &QPushButton::clicked, this, &CLatheDlgSetupCS::Paste);
    connect(goTo, &QPushButton::clicked, this, &CLatheDlgSetupCS::GoToOffset);
}

CLatheDlgSetupCS::~CLatheDlgSetupCS() = default;

double CLatheDlgSetupCS::Stroke(int axis) const
{
    if (!context_ || axis < 0 || axis >= 2) return 0;
    return context_->axes[static_cast<std::size_t>(axis)].stroke;
}

double CLatheDlgSetupCS::GetMaxValue(int id) const
{
    if (id == kFieldZ || id == kFieldX) return Stroke(id - kFieldZ);
    return CDlgBase::GetMaxValue(id);
}

double CLatheDlgSetupCS::GetMinValue(int id) const
{
    if (id == kFieldZ || id == kFieldX) return -Stroke(id - kFieldZ);
    return CDlgBase::GetMinValue(id);
}

void CLatheDlgSetupCS::OnInitDialog()
{
    if (table.empty()) table.resize(1);
    {
        const QSignalBlocker block(list_);
        list_->clear();
        const int users = static_cast<int>(table.size()) - 1;
        for (int i = 0; i < users; ++i) {
            char name[16] = {};
            WorkOffsetName(i, name, sizeof name);
            list_->addItem(QString::fromStdString(FormatStr(2001, {name, std::to_string(i + 1)})));
        }
        list_->addItem(Str(2002));
        if (active < 0 || active >= list_->count()) active = list_->count() - 1;
        list_->SetActiveIndex(active);
        list_->setCurrentRow(active);
    }
    editing_ = active;
    ShowSelection();
    UpdateControls();
    CDlgBase::OnInitDialog();
}

bool CLatheDlgSetupCS::DoDataExchange(bool save)
{
    return save ? ReadFields() : true;
}

bool CLatheDlgSetupCS::ReadFields()
{
    if (editing_ < 0 || editing_ >= static_cast<int>(table.size())) return true;
    Vector4& offsets = table[static_cast<std::size_t>(editing_)];
    for (int axis = 0; axis < 2; ++axis)
        if (!DDX_SmartEdit(true, kFieldZ + axis, offsets[static_cast<std::size_t>(axis)])) return false;
    return true;
}

void CLatheDlgSetupCS::ShowSelection()
{
    if (editing_ < 0 || editing_ >= static_cast<int>(table.size())) return;
    Vector4& offsets = table[static_cast<std::size_t>(editing_)];
    for (int axis = 0; axis < 2; ++axis) DDX_SmartEdit(false, kFieldZ + axis, offsets[static_cast<std::size_t>(axis)]);
}

void CLatheDlgSetupCS::UpdateControls()
{
    activeBox_->setChecked(list_->currentRow() == active);
    paste_->setEnabled(clipboardFull_);
}

void CLatheDlgSetupCS::OnSelectionChange()
{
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

bool CLatheDlgSetupCS::SelectSystem(int index)
{
    if (index == list_->currentRow()) return ReadFields();
    list_->setCurrentRow(index);
    return editing_ == index;
}

bool CLatheDlgSetupCS::SetField(int id, const QString& text)
{
    auto* edit = findChild<QLineEdit*>(QString::number(id));
    if (!edit) return false;
    edit->setText(text);
    return ReadFields();
}

void CLatheDlgSetupCS::MakeActive()
{
    active = list_->currentRow();
    list_->SetActiveIndex(active);
    UpdateControls();
}

void CLatheDlgSetupCS::Copy()
{
    if (!ReadFields() || editing_ < 0) return;
    clipboard_ = table[static_cast<std::size_t>(editing_)];
    clipboardFull_ = true;
    UpdateControls();
}

void CLatheDlgSetupCS::Paste()
{
    if (!clipboardFull_ || editing_ < 0 || editing_ >= static_cast<int>(table.size())) return;
    table[static_cast<std::size_t>(editing_)] = clipboard_;
    ShowSelection();
}

void CLatheDlgSetupCS::GoToOffset()
{
    if (!ReadFields()) return;
    MakeActive();
    done(kGoToOffset);
}

int CLatheDlgSetupCS::Run()
{
    const int result = exec();
    if (result == kGoToOffset) return kGoToOffset;
    return result == QDialog::Accepted ? kOk : kCancel;
}
