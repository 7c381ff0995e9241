/*
 * Lets the operator edit the offsets of the work coordinate systems beside a scaled preview. The
 * table holds the values being edited, and editing_ is the index of the system being changed.
 * Current Pos, Zero, Paste and MoveEditedSystem all go through SetEditedOffsets, which writes the
 * table and then refreshes fields, buttons and previews. The Go To button makes the selected
 * system active and ends the dialog with its own result code, leaving the move to the caller.
 */
#include "dialogs/setup/CDlgSetupCS.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/context/MachineContext.h"
#include "dialogs/common/DialogButtons.h"
#include "dialogs/common/MachineUnits.h"
#include "dialogs/setup/CBtnCSXY.h"
#include "dialogs/tools/ToolChangerRoutines.h"
#include "shell/base/ShellStrings.h"

namespace {

// Labels start empty; SetUpRulers writes the range ends into them.
QLabel* MakeLabel(QWidget* parent, int id, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    label->setAlignment(alignment);
    return label;
}

}  // namespace

CDlgSetupCS::CDlgSetupCS(MachineContext* context, QWidget* parent)
    : CoordSystemsDialogBase(context, 3, parent)
{
    previewXY_ = new CBtnCSXY(*this, this);
    previewZ_ = new CBtnCSZ(*this, this);
    previewXY_->setObjectName(QString::number(kPreviewXY));
    previewZ_->setObjectName(QString::number(kPreviewZ));

    // The list and the offsets of the selected system.
    QVBoxLayout* left = SystemColumn();
    // Alt+Z is Zero's, the button beside the fields: the Z field is reached with Tab.
    left->addLayout(OffsetFields({"&X:", "&Y:", "Z:"}, context ? context->axisCount : 3));

    auto* buttons = new QVBoxLayout;
    auto* currentPos = Button("Cu&rrent Pos", kCurrentPos);
    auto* zero = Button("&Zero", kZero);
    makeActive_ = Button("&Make Active", kMakeActive);
    auto* copy = Button("&Copy Offsets", kCopy);
    paste_ = Button("&Paste Offsets", kPaste);
    auto* apply = Button("&Apply", kApply);
    auto* goTo = Button("&Go To Offset", kGoTo);
    for (QPushButton* b : {currentPos, zero, makeActive_, copy, paste_, apply, goTo}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(OkCancelButtons(this, Qt::Vertical));

    // The previews with their rulers; the labels name the rulers' ends.
    auto* group = new QGroupBox("Preview - Offset from Reference Point", this);
    auto* grid = new QGridLayout(group);
    grid->setSpacing(2);
    rulers_[0] = new CBtnCSLabel(CBtnCSLabel::kHorizontal, group);
    rulers_[1] = new CBtnCSLabel(CBtnCSLabel::kVertical, group);
    rulers_[2] = new CBtnCSLabel(CBtnCSLabel::kVertical, group);
    rulers_[0]->setObjectName(QString::number(kRulerX));
    rulers_[1]->setObjectName(QString::number(kRulerY));
    rulers_[2]->setObjectName(QString::number(kRulerZ));
    // The order is fixed by SetUpRulers: two labels per axis, the lower end first, so Y has
    // entries 2 and 3.
    rulerLabels_ = {MakeLabel(group, kLabelX0, Qt::AlignLeft | Qt::AlignTop),
                    MakeLabel(group, kLabelX1, Qt::AlignRight | Qt::AlignTop),
                    MakeLabel(group, kLabelY0, Qt::AlignRight | Qt::AlignBottom),
                    MakeLabel(group, kLabelY1, Qt::AlignRight | Qt::AlignTop),
                    MakeLabel(group, kLabelZ0, Qt::AlignLeft | Qt::AlignBottom),
                    MakeLabel(group, kLabelZ1, Qt::AlignLeft | Qt::AlignTop)};
    auto* yLabels = new QVBoxLayout;
    // The upper end goes on top and the stretch pushes the lower end to the bottom, so the numbers
    // sit at the ends of the vertical ruler.
    yLabels->addWidget(rulerLabels_[3]);
    yLabels->addStretch(1);
    yLabels->addWidget(rulerLabels_[2]);
    auto* zLabels = new QVBoxLayout;
    zLabels->addWidget(rulerLabels_[5]);
    zLabels->addStretch(1);
    zLabels->addWidget(rulerLabels_[4]);
    auto* xLabels = new QHBoxLayout;
    xLabels->addWidget(rulerLabels_[0]);
    xLabels->addStretch(1);
    xLabels->addWidget(rulerLabels_[1]);
    grid->addLayout(yLabels, 0, 0);
    grid->addWidget(rulers_[1], 0, 1);
    grid->addWidget(previewXY_, 0, 2);
    grid->addItem(new QSpacerItem(8, 1), 0, 3);
    grid->addWidget(rulers_[2], 0, 4);
    grid->addWidget(previewZ_, 0, 5);
    grid->addLayout(zLabels, 0, 6);
    grid->addWidget(rulers_[0], 1, 2);
    grid->addLayout(xLabels, 2, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(0, 1);
    // A machine with fewer than three axes has no Z to preview, so the Z ruler, picture and labels
    // are hidden together.
    if (context && context->axisCount < 3) {
        rulers_[2]->hide();
        previewZ_->hide();
        rulerLabels_[4]->hide();
        rulerLabels_[5]->hide();
    }

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);
    layout->addWidget(group, 1);

    RegisterFields();
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        Field(0)->setFocus();
        Field(0)->selectAll();
    });
    connect(currentPos, &QPushButton::clicked, this, &CDlgSetupCS::OnCurrentPos);
    connect(zero, &QPushButton::clicked, this, &CDlgSetupCS::OnZero);
    connect(makeActive_, &QPushButton::clicked, this, &CDlgSetupCS::MakeActive);
    connect(copy, &QPushButton::clicked, this, &CDlgSetupCS::Copy);
    connect(paste_, &QPushButton::clicked, this, &CDlgSetupCS::OnPaste);
    // Apply runs the list's selection handler without the row having changed.
    connect(apply, &QPushButton::clicked, this, [this] { OnSelectionChange(); });
    connect(goTo, &QPushButton::clicked, this, &CDlgSetupCS::OnGoTo);
}

CDlgSetupCS::~CDlgSetupCS() = default;

QString CDlgSetupCS::SystemName(int index) const
{
    char name[16] = {};
    // The size is passed along so that the name stays within the 16 bytes.
    WorkOffsetName(index, name, sizeof name);
    return QString::fromLatin1(name);
}

void CDlgSetupCS::SetUpRulers()
{
    const double unit = ShownUnitsPerInch(context_);
    // Ruler steps are one inch, or ten millimetres on a metric machine.
    const double step = unit == 1.0 ? 1.0 : 10.0;
    for (int axis = 0; axis < 3; ++axis) {
        // Strokes are scaled from inches to the shown unit. A stroke of 9 on a metric machine
        // gives a ruler from -228.6 to 228.6.
        const double stroke = Stroke(axis) * unit;
        rulers_[static_cast<std::size_t>(axis)]->SetRange(-stroke, stroke, step);
        rulerLabels_[static_cast<std::size_t>(2 * axis)]->setText(QString::asprintf("%g", -stroke));
        rulerLabels_[static_cast<std::size_t>(2 * axis + 1)]->setText(QString::asprintf("%g", stroke));
    }
}

void CDlgSetupCS::OnInitDialog()
{
    // The previews get their strokes first, because UpdateControls below already asks them to
    // repaint.
    previewXY_->SetUp(Stroke(0), Stroke(1));
    previewZ_->SetUp(Stroke(2));
    previewXY_->SetDragResolution(ReadDragResolution());
    // The list is filled before ShowSelection and UpdateControls, which work on its selected row.
    ShowSystems();
    SetUpRulers();
    ShowSelection();
    UpdateControls();
    CDlgBase::OnInitDialog();
}

void CDlgSetupCS::UpdateControls()
{
    // The system that is already active cannot be made active again.
    makeActive_->setEnabled(list_->currentRow() != active);
    paste_->setEnabled(clipboardFull_);
    // The previews are repainted on each call, so an edit to the table shows at once.
    previewXY_->update();
    previewZ_->update();
}

void CDlgSetupCS::SetEditedOffsets(const Vector4& offsets)
{
    // An index outside the table, such as -1 for no system, makes the edit a no-op.
    if (editing_ < 0 || editing_ >= static_cast<int>(table.size())) return;
    // The table is written first because the refresh that follows has to show the new offsets.
    table[static_cast<std::size_t>(editing_)] = offsets;
    ShowSelection();
    UpdateControls();
}

void CDlgSetupCS::MoveEditedSystem(double x, double y)
{
    if (editing_ < 0 || editing_ >= static_cast<int>(table.size())) return;
    // Starting from a copy keeps Z and the rotary entry: {1, 2, -3, 0} moved to x 4, y 5 becomes
    // {4, 5, -3, 0}.
    Vector4 offsets = table[static_cast<std::size_t>(editing_)];
    offsets[0] = x;
    offsets[1] = y;
    SetEditedOffsets(offsets);
}

void CDlgSetupCS::OnCurrentPos()
{
    // If the confirmation or the position update fails, the edited system keeps its offsets.
    if (!context_ || editing_ < 0 || !ConfirmAtcUnconfigured(context_) || !UpdateMachinePosition(context_)) return;
    Vector4 position{};
    GetMachinePosition(context_, position.data());
    double tool[4] = {};
    GetToolOffsetVector(context_->currentTool.load(), tool);
    // The current tool's Z offset is taken out so that the system does not depend on which tool is
    // loaded: machine Z -4 with a tool offset of 1.5 stores -5.5. The other axes are stored as
    // read.
    position[2] -= tool[2];
    SetEditedOffsets(position);
}

void CDlgSetupCS::OnZero()
{
    if (editing_ < 0 || editing_ >= static_cast<int>(table.size())) return;
    Vector4 offsets = table[static_cast<std::size_t>(editing_)];
    const int axes = context_ ? std::min<int>(context_->axisCount, 4) : 3;
    // Entries beyond the machine's axes keep their values; on a three-axis machine the fourth is
    // left alone.
    for (int axis = 0; axis < axes; ++axis) offsets[static_cast<std::size_t>(axis)] = 0;
    SetEditedOffsets(offsets);
}

void CDlgSetupCS::OnPaste()
{
    // All four entries are replaced, not just those of the axes shown.
    if (clipboardFull_) SetEditedOffsets(clipboard_);
}

void CDlgSetupCS::OnGoTo()
{
    MakeActive();
    // A refused entry keeps the dialog open, though MakeActive has already run by then.
    if (!ReadFields()) return;
    editing_ = list_->currentRow();
    // exec() returns kGoToOffset, which tells the caller to go to the offset; no motion starts
    // here.
    done(kGoToOffset);
}
