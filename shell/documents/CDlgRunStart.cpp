/*
 * Asks how a run is to start and which options it runs with. CDlgRunStart fills its fields from
 * the given choice and Choice reads them back, while a timer lets a machine input accept the
 * dialog as well. The options go through kRunSetOptions in both directions: CDlgRunSet turns flags
 * into check marks, Flags turns the marks into flags, and RunSettingsCommand writes only what
 * differs.
 */
#include "shell/documents/CDlgRunStart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/context/MachineContext.h"
#include "shell/documents/NCDocument.h"
#include "shell/widgets/ButtonBoxTexts.h"

// The order is that of the check boxes and of boxes_; the size 8 also stands in the loops of
// CDlgRunSet, so a new option has to change all of them.
const RunSetOption kRunSetOptions[8] = {
    {1009, "&Enable Subprograms", kFlagSubPrograms, false},
    {1008, "&Single Step", kFlagSingleStep, false},
    {1010, "Optional S&kip", kFlagOptionalSkip, false},
    {1011, "Optional S&top", kFlagOptionalStop, false},
    {1142, "&Arc Centers Incremental", kFlagArcCentersAbsolute, true},
    {1143, "Treat &Warnings as Errors", kFlagWarningsAreErrors, false},
    {1144, "Restore &Unit Mode When Done", kFlagRestoreUnits, false},
    {1015, "&Verify While Running", kFlagVerifyWhileRunning, false},
};

CDlgRunStart::CDlgRunStart(const QList<CNCDoc*>& documents, const RunStartChoice& given, bool has3D,
                           MachineContext* context, QWidget* parent)
    : QDialog(parent), documents_(documents), given_(given), context_(context)
{
    setObjectName("154");
    setWindowTitle(given.verify ? "Verify Program" : "Run Program");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    program_ = new QComboBox(this);
    program_->setObjectName("1088");
    for (CNCDoc* doc : documents_) program_->addItem(doc->Title());
    const int selected = static_cast<int>(documents_.indexOf(given.document));
    // A given document that is not in the list, or none, selects the first entry.
    program_->setCurrentIndex(selected < 0 ? 0 : selected);
    startLine_ = new QLineEdit(QString::number(given.startLine), this);
    startLine_->setObjectName("1091");
    startLine_->setValidator(new QIntValidator(startLine_));
    form->addRow("&Program:", program_);
    form->addRow("&Start at Line:", startLine_);
    layout->addLayout(form);

    auto* settings = new QHBoxLayout;
    auto* run = new QPushButton("R&un Settings...", this);
    run->setObjectName("1090");
    auto* verify = new QPushButton("V&erify Settings...", this);
    verify->setObjectName("1092");
    verify3D_ = new QPushButton("&3D Verify Settings...", this);
    verify3D_->setObjectName("1093");
    verify3D_->setVisible(!given.verify && has3D);
    settings->addWidget(run);
    settings->addWidget(verify);
    settings->addWidget(verify3D_);
    layout->addLayout(settings);
    // The callbacks are looked at on the click, so the caller may set them after construction; an
    // empty one makes its button do nothing.
    connect(run, &QPushButton::clicked, this, [this] { if (runSettings) runSettings(); });
    connect(verify, &QPushButton::clicked, this, [this] { if (verifySettings) verifySettings(); });
    connect(verify3D_, &QPushButton::clicked, this, [this] { if (verify3DSettings) verify3DSettings(); });

    auto* buttons = WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this));
    buttons->button(QDialogButtonBox::Ok)->setText(given.verify ? "&Verify Program" : "&Run Program");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &CDlgRunStart::OnTimer);
    // However the dialog finishes, the polling stops, so a closed dialog is not accepted by a
    // later input.
    connect(this, &QDialog::finished, &timer_, &QTimer::stop);
    timer_.start();
}

RunStartChoice CDlgRunStart::Choice() const
{
    RunStartChoice choice = given_;
    const int index = program_->currentIndex();
    // Items were added in the order of documents_, so one index serves both; with an empty list it
    // is -1 and the document null.
    choice.document = index >= 0 && index < documents_.size() ? documents_[index] : nullptr;
    choice.startLine = startLine_->text().toInt();
    return choice;
}

void CDlgRunStart::OnTimer()
{
    if (!context_) return;
    ResetLimitState(context_);
    if (TestInputBit(context_, 32)) accept();
}

CDlgRunSet::CDlgRunSet(std::uint32_t flags, QWidget* parent) : QDialog(parent)
{
    setObjectName("132");
    setWindowTitle("Run Settings");
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 8; ++i) {
        const RunSetOption& o = kRunSetOptions[i];
        boxes_[i] = new QCheckBox(o.text, this);
        boxes_[i]->setObjectName(QString::number(o.control));
        // Arc centres are inverted: with kFlagArcCentersAbsolute clear, false != true checks the
        // box. Flags uses the same comparison backwards, so a checked box clears that flag.
        boxes_[i]->setChecked(((flags & o.flag) != 0) != o.inverted);
        layout->addWidget(boxes_[i]);
    }
    auto* buttons = WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::uint32_t CDlgRunSet::Flags(std::uint32_t flags) const
{
    for (int i = 0; i < 8; ++i) {
        const RunSetOption& o = kRunSetOptions[i];
        const bool set = boxes_[i]->isChecked() != o.inverted;
        flags = set ? (flags | o.flag) : (flags & ~o.flag);
    }
    return flags;
}

void RunSettingsCommand(MachineContext* context, QWidget* parent)
{
    if (!context) return;
    const std::uint32_t before = context->flags.load();
    CDlgRunSet dialog(before, parent);
    if (dialog.exec() != QDialog::Accepted) return;
    // Starting from the same snapshot leaves only the operator's changes to write, so a flag
    // altered elsewhere while the dialog was open is kept unless its own box changed too. Before
    // 0101 and after 0110 differ in 0011: one flag is cleared, one set.
    const std::uint32_t after = dialog.Flags(before);
    for (const RunSetOption& o : kRunSetOptions)
        if ((before ^ after) & o.flag) SetMachineFlags(context, o.flag, (after & o.flag) != 0);
}
