#include "dialogs/setup/CDlgSetupCS.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/context/MachineContext.h"
#include "dialogs/common/DialogButtons.h"
#include "dialogs/common/MachineUnits.h"
#include "dialogs/setup/CBtnCSXY.h"
#include "dialogs/tools/ToolChangerRoutines.h"
#include "shell/base/ShellStrings.h"

// Each line on the window colour at its top-left, the active system's in bold; the selected line inverted while
// the list has the focus, and framed.
class CListCS::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(CListCS& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& palette = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        const bool inverted = selected && list_.hasFocus();
        painter->save();
        painter->fillRect(option.rect, inverted ? palette.highlight() : palette.base());
        painter->setPen(inverted ? palette.highlightedText().color() : palette.text().color());
        QFont font = option.font;
        if (index.row() == list_.ActiveIndex()) font.setBold(true);
        painter->setFont(font);
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
        if (selected) {
            QStyleOptionFocusRect focus;
            focus.rect = option.rect;
            focus.palette = palette;
            list_.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &list_);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QFont font = option.font;
        font.setBold(true);
        const QFontMetrics metrics(font);
        return {metrics.horizontalAdvance(index.data().toString()) + 6, metrics.height() + 2};
    }

private:
    CListCS& list_;
};

CListCS::CListCS(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new Delegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CListCS::SetActiveIndex(int index)
{
    if (index == active_) return;
    active_ = index;
    viewport()->update();
}

namespace {

QPushButton* MakeButton(QWidget* parent, const char* text, int id)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

QLabel* MakeLabel(QWidget* parent, int id, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    label->setAlignment(alignment);
    return label;
}

}  // namespace

CDlgSetupCS::CDlgSetupCS(MachineContext* context, QWidget* parent)
    : CDlgBase(172, parent), context_(context), list_(new CListCS(this))
{
    setObjectName("172");
    setWindowTitle("Setup Coordinate Systems");
    InitSite(this, context);
    previewXY_ = new CBtnCSXY(*this, this);
    previewZ_ = new CBtnCSZ(*this, this);
    previewXY_->setObjectName(QString::number(kPreviewXY));
    previewZ_->setObjectName(QString::number(kPreviewZ));
    list_->setObjectName(QString::number(kList));
    list_->setMinimumWidth(fontMetrics().horizontalAdvance("G59 - User CS 66") + 40);

    // The list and the offsets of the selected system.
    auto* left = new QVBoxLayout;
    auto* listLabel = new QLabel("&System", this);
    listLabel->setBuddy(list_);
    left->addWidget(listLabel);
    left->addWidget(list_, 1);
    auto* fields = new QGridLayout;
    static const char* const kLetters[] = {"&X:", "&Y:", "&Z:"};
    for (int axis = 0; axis < 3; ++axis) {
        auto* label = new QLabel(kLetters[axis], this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kFieldX + axis));
        edit->setMinimumWidth(fontMetrics().horizontalAdvance("-0000.0000") + 12);
        label->setBuddy(edit);
        auto* unit = new QLabel(UnitAbbrevText(context), this);
        fields->addWidget(label, axis, 0);
        fields->addWidget(edit, axis, 1);
        fields->addWidget(unit, axis, 2);
        fields_[static_cast<std::size_t>(axis)] = edit;
        if (context && axis >= context->axisCount) {
            label->hide();
            edit->hide();
            unit->hide();
        }
    }
    left->addLayout(fields);

    auto* buttons = new QVBoxLayout;
    auto* currentPos = MakeButton(this, "Cu&rrent Pos", kCurrentPos);
    auto* zero = MakeButton(this, "Z&ero", kZero);
    makeActive_ = MakeButton(this, "&Make Active", kMakeActive);
    auto* copy = MakeButton(this, "&Copy Offsets", kCopy);
    paste_ = MakeButton(this, "&Paste Offsets", kPaste);
    auto* apply = MakeButton(this, "&Apply", kApply);
    auto* goTo = MakeButton(this, "&Go To Offset", kGoTo);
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
    rulerLabels_ = {MakeLabel(group, kLabelX0, Qt::AlignLeft | Qt::AlignTop),
                    MakeLabel(group, kLabelX1, Qt::AlignRight | Qt::AlignTop),
                    MakeLabel(group, kLabelY0, Qt::AlignRight | Qt::AlignBottom),
                    MakeLabel(group, kLabelY1, Qt::AlignRight | Qt::AlignTop),
                    MakeLabel(group, kLabelZ0, Qt::AlignLeft | Qt::AlignBottom),
                    MakeLabel(group, kLabelZ1, Qt::AlignLeft | Qt::AlignTop)};
    auto* yLabels = new QVBoxLayout;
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

    // The fields are registered before the dialog's own handlers: the site sees their changes first.
    for (int axis = 0; axis < 3; ++axis)
        AddField(kFieldX + axis, fields_[static_cast<std::size_t>(axis)], kExpression | kLength | kRefuseOutOfRange, 0);
    connect(list_, &QListWidget::currentRowChanged, this, [this] { OnSelectionChange(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        fields_[0]->setFocus();
        fields_[0]->selectAll();
    });
    connect(currentPos, &QPushButton::clicked, this, &CDlgSetupCS::OnCurrentPos);
    connect(zero, &QPushButton::clicked, this, &CDlgSetupCS::OnZero);
    connect(makeActive_, &QPushButton::clicked, this, &CDlgSetupCS::OnMakeActive);
    connect(copy, &QPushButton::clicked, this, &CDlgSetupCS::OnCopy);
    connect(paste_, &QPushButton::clicked, this, &CDlgSetupCS::OnPaste);
    connect(apply, &QPushButton::clicked, this, [this] { OnSelectionChange(); });
    connect(goTo, &QPushButton::clicked, this, &CDlgSetupCS::OnGoTo);
}

CDlgSetupCS::~CDlgSetupCS() = default;

double CDlgSetupCS::Stroke(int axis) const
{
    if (!context_ || axis < 0 || axis >= 4) return 0;
    return context_->axes[static_cast<std::size_t>(axis)].stroke;
}

double CDlgSetupCS::GetMaxValue(int id) const
{
    if (id >= kFieldX && id <= kFieldZ) return Stroke(id - kFieldX);
    return CDlgBase::GetMaxValue(id);
}

double CDlgSetupCS::GetMinValue(int id) const
{
    if (id >= kFieldX && id <= kFieldZ) return -Stroke(id - kFieldX);
    return CDlgBase::GetMinValue(id);
}

QString CDlgSetupCS::SystemName(int index) const
{
    char name[16] = {};
    WorkOffsetName(index, name, sizeof name);
    return QString::fromLatin1(name);
}

void CDlgSetupCS::SetUpRulers()
{
    const double unit = ShownUnitsPerInch(context_);
    const double step = unit == 1.0 ? 1.0 : 10.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double stroke = Stroke(axis) * unit;
        rulers_[static_cast<std::size_t>(axis)]->SetRange(-stroke, stroke, step);
        rulerLabels_[static_cast<std::size_t>(2 * axis)]->setText(QString::asprintf("%g", -stroke));
        rulerLabels_[static_cast<std::size_t>(2 * axis + 1)]->setText(QString::asprintf("%g", stroke));
    }
}

void CDlgSetupCS::OnInitDialog()
{
    previewXY_->SetUp(Stroke(0), Stroke(1));
    previewZ_->SetUp(Stroke(2));
    previewXY_->SetDragResolution(ReadDragResolution());
    if (table.empty()) table.resize(1);
    {
        const QSignalBlocker block(list_);
        list_->clear();
        for (int i = 0; i < UserSystemCount(); ++i)
            list_->addItem(QString::fromStdString(FormatStr(2001, {SystemName(i).toStdString(), std::to_string(i + 1)})));
        list_->addItem(Str(2002));
        if (active < 0 || active >= list_->count()) active = list_->count() - 1;
        list_->SetActiveIndex(active);
        list_->setCurrentRow(active);
    }
    editing_ = active;
    SetUpRulers();
    ShowSelection();
    UpdateControls();
    CDlgBase::OnInitDialog();
}

bool CDlgSetupCS::DoDataExchange(bool save)
{
    return save ? ReadFields() : true;
}

bool CDlgSetupCS::ReadFields()
{
    if (editing_ < 0 || editing_ >= static_cast<int>(table.size())) return true;
    Vector4& offsets = table[static_cast<std::size_t>(editing_)];
    for (int axis = 0; axis < 3; ++axis) {
        if (context_ && axis >= context_->axisCount) continue;
        if (!DDX_SmartEdit(true, kFieldX + axis, offsets[static_cast<std::size_t>(axis)])) return false;
    }
    return true;
}

void CDlgSetupCS::ShowSelection()
{
    if (editing_ < 0 || editing_ >= static_cast<int>(table.size())) return;
    Vector4& offsets = table[static_cast<std::size_t>(editing_)];
    for (int axis = 0; axis < 3; ++axis) DDX_SmartEdit(false, kFieldX + axis, offsets[static_cast<std::size_t>(axis)]);
}

void CDlgSetupCS::UpdateControls()
{
    makeActive_->setEnabled(list_->currentRow() != active);
    paste_->setEnabled(clipboardFull_);
    previewXY_->update();
    previewZ_->update();
}

void CDlgSetupCS::OnSelectionChange()
{
    if (selecting_) return;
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

bool CDlgSetupCS::SelectSystem(int index)
{
    if (index == list_->currentRow()) return ReadFields();
    list_->setCurrentRow(index);
    return editing_ == index;
}

void CDlgSetupCS::SetEditedOffsets(const Vector4& offsets)
{
    if (editing_ < 0 || editing_ >= static_cast<int>(table.size())) return;
    table[static_cast<std::size_t>(editing_)] = offsets;
    ShowSelection();
    UpdateControls();
}

void CDlgSetupCS::MoveEditedSystem(double x, double y)
{
    if (editing_ < 0 || editing_ >= static_cast<int>(table.size())) return;
    Vector4 offsets = table[static_cast<std::size_t>(editing_)];
    offsets[0] = x;
    offsets[1] = y;
    SetEditedOffsets(offsets);
}

void CDlgSetupCS::OnCurrentPos()
{
    if (!context_ || editing_ < 0 || !ConfirmAtcUnconfigured(context_) || !UpdateMachinePosition(context_)) return;
    Vector4 position{};
    GetMachinePosition(context_, position.data());
    double tool[4] = {};
    GetToolOffsetVector(context_->currentTool.load(), tool);
    position[2] -= tool[2];
    SetEditedOffsets(position);
}

void CDlgSetupCS::OnZero()
{
    if (editing_ < 0 || editing_ >= static_cast<int>(table.size())) return;
    Vector4 offsets = table[static_cast<std::size_t>(editing_)];
    const int axes = context_ ? std::min<int>(context_->axisCount, 4) : 3;
    for (int axis = 0; axis < axes; ++axis) offsets[static_cast<std::size_t>(axis)] = 0;
    SetEditedOffsets(offsets);
}

void CDlgSetupCS::OnCopy()
{
    if (!ReadFields() || editing_ < 0) return;
    clipboard_ = table[static_cast<std::size_t>(editing_)];
    clipboardFull_ = true;
    UpdateControls();
}

void CDlgSetupCS::OnPaste()
{
    if (clipboardFull_) SetEditedOffsets(clipboard_);
}

void CDlgSetupCS::OnMakeActive()
{
    active = list_->currentRow();
    list_->SetActiveIndex(active);
    UpdateControls();
}

void CDlgSetupCS::OnGoTo()
{
    OnMakeActive();
    if (!ReadFields()) return;
    editing_ = list_->currentRow();
    done(kGoToOffset);
}

int CDlgSetupCS::Run()
{
    const int result = exec();
    if (result == kGoToOffset) return kGoToOffset;
    return result == QDialog::Accepted ? kOk : kCancel;
}
