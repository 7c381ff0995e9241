#include "dialogs/setup/CLatheDlgSetupCS.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/common/DialogButtons.h"

CLatheDlgSetupCS::CLatheDlgSetupCS(MachineContext* context, QWidget* parent)
    : CoordSystemsDialogBase(context, 2, parent)
{
    QVBoxLayout* left = SystemColumn();

    // Offsets of the selected system from the reference point: Z (axis 0) and X (axis 1).
    QGridLayout* fields = OffsetFields({"&Z:", "&X:"}, 2);
    activeBox_ = new QCheckBox("Active &Offset", this);
    activeBox_->setObjectName(QString::number(kActive));
    fields->addWidget(activeBox_, 2, 0, 1, 3);
    left->addLayout(fields);

    auto* buttons = new QVBoxLayout;
    auto* copy = Button("&Copy Offsets", kCopy);
    paste_ = Button("&Paste Offsets", kPaste);
    auto* goTo = Button("&Go To Offset", kGoTo);
    buttons->addWidget(OkCancelButtons(this, Qt::Vertical));
    buttons->addSpacing(12);
    for (QPushButton* b : {copy, paste_, goTo}) buttons->addWidget(b);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    RegisterFields();
    connect(activeBox_, &QCheckBox::clicked, this, [this] { MakeActive(); });
    connect(copy, &QPushButton::clicked, this, &CLatheDlgSetupCS::Copy);
    connect(paste_, &QPushButton::clicked, this, &CLatheDlgSetupCS::Paste);
    connect(goTo, &QPushButton::clicked, this, &CLatheDlgSetupCS::GoToOffset);
}

CLatheDlgSetupCS::~CLatheDlgSetupCS() = default;

void CLatheDlgSetupCS::OnInitDialog()
{
    ShowSystems();
    ShowSelection();
    UpdateControls();
    CDlgBase::OnInitDialog();
}

void CLatheDlgSetupCS::UpdateControls()
{
    activeBox_->setChecked(list_->currentRow() == active);
    paste_->setEnabled(clipboardFull_);
}

bool CLatheDlgSetupCS::SetField(int id, const QString& text)
{
    auto* edit = findChild<QLineEdit*>(QString::number(id));
    if (!edit) return false;
    edit->setText(text);
    return ReadFields();
}

void CLatheDlgSetupCS::Paste()
{
    if (!clipboardFull_ || !Editing()) return;
    table[static_cast<std::size_t>(editing_)] = clipboard_;
    ShowSelection();
}

void CLatheDlgSetupCS::GoToOffset()
{
    if (!ReadFields()) return;
    MakeActive();
    done(kGoToOffset);
}
