/*
 * Offers a list of tools with a picture and a description of the chosen one, and closes with a
 * result code that says what to do with it. Both constructors keep one order: Build makes the
 * controls, the constructor fills the combo box, and Finish picks a row and connects the change
 * signal. From then on OnSelectionChange stores the number in tool_, hands the tool to the picture
 * button and sets the text. The button works out its scale when its tool or size changes, and
 * painting only reads it. One of library_ and latheLibrary_ is set and the other stays null, which
 * decides the branch taken.
 */
#include "dialogs/tools/CDlgSelTool.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <qdrawutil.h>
#include <utility>
#include <vector>

#include "core/machine/CToolLibrary.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/ToolLibraryError.h"
#include "dialogs/tools/ToolPainterCanvas.h"

namespace {

// The frame is 2 pixels; the tool is drawn 2 pixels further in.
constexpr int kFrame = 2;
// Counted from the widget's edge, frame included: a button of 120 by 160 pixels leaves 112 by 152
// for the tool.
constexpr int kInset = 4;

// The number is padded to two digits, so 5 gives "(T05) " and 120 gives "(T120) ". The description
// is appended rather than formatted, so a percent sign in it stays as it is.
QString ToolLine(int number, const CTool& tool)
{
    return QString::asprintf("(T%02d) ", number) + QString::fromStdString(tool.description);
}

QString LatheToolLine(int number, const CTTool& tool)
{
    return QString::asprintf("(T%02d) ", number) + QString::fromStdString(tool.GetName());
}

}  // namespace

CBtnTool::CBtnTool(QWidget* parent) : QAbstractButton(parent)
{
    // The picture takes no keyboard focus, neither by Tab nor by a click.
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(sizeHint());
}

// Only the pointer is kept, so the tool must outlive its display here. The lathe tool is emptied
// because a filled one takes precedence in ComputeScale and paintEvent.
void CBtnTool::SetTool(const CTool* tool, double shaftHeight)
{
    tool_ = tool;
    latheTool_ = CTTool();
    shaftHeight_ = shaftHeight;
    ComputeScale();
    update();
}

void CBtnTool::SetLatheTool(const CTTool& tool)
{
    tool_ = nullptr;
    latheTool_ = tool;
    ComputeScale();
    update();
}

// Must run after each change of tool or size, since paintEvent uses scale_ as it finds it.
void CBtnTool::ComputeScale()
{
    if (!latheTool_.Empty()) {
        ToolExtents extents;
        bool have = false;
        try {
            have = latheTool_.GetExtents(extents);
        } catch (const ToolLibraryError&) {
        }
        // A failed read counts as having no extents, so the scale function gets a null pointer
        // instead of half-filled values.
        scale_ = OutlinePictureScale(have ? &extents : nullptr, width() - 2 * kInset, height() - 2 * kInset);
        return;
    }
    scale_ = tool_ ? ToolPictureScale(*tool_, width() - 2 * kInset, height() - 2 * kInset, shaftHeight_) : 0.0;
}

void CBtnTool::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    ComputeScale();
}

void CBtnTool::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), true, kFrame);
    painter.fillRect(rect().adjusted(kFrame, kFrame, -kFrame, -kFrame), Qt::white);
    // The same test as in ComputeScale, so the tool drawn is the one scale_ was worked out for.
    if (!latheTool_.Empty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1));
        ToolPainterCanvas canvas(painter);
        // Qt does not support exceptions that leave an event handler, so a failed read has to end
        // here.
        try {
            latheTool_.Draw(canvas, kInset, kInset, width() - kInset, height() - kInset, scale_);
        } catch (const ToolLibraryError&) {
            // A tool the library cannot give draws nothing.
        }
        return;
    }
    if (!tool_) return;
    painter.setPen(QPen(Qt::black, 1));
    ToolPainterCanvas canvas(painter);
    DrawToolProfile(*tool_, canvas, {kInset, kInset, width() - kInset, height() - kInset}, scale_, shaftHeight_);
}

// The library is kept by address and must outlive the dialog. A tool number out of range leaves
// the current tool's text empty.
CDlgSelTool::CDlgSelTool(const CToolLibrary& library, int tool, bool metric, QWidget* parent)
    : QDialog(parent), library_(&library), tool_(tool), metric_(metric)
{
    Build(tool >= 0 && tool < library.ToolCount() ? ToolLine(tool, library.GetTool(tool)) : QString());
    // Undefined tools are skipped, so a row is not a tool number and the number travels as item
    // data. With tools 0, 1 and 4 defined, tool 4 stands in row 2.
    for (int i = 0; i < library.ToolCount(); ++i)
        if (library.GetTool(i).IsDefined()) combo_->addItem(ToolLine(i, library.GetTool(i)), i);
    Finish();
}

CDlgSelTool::CDlgSelTool(const CTToolLibrary& library, int tool, bool metric, QWidget* parent)
    : QDialog(parent), latheLibrary_(&library), tool_(tool), metric_(metric)
{
    QString current;
    std::vector<std::pair<int, QString>> offered;
    // The library is read before Build because Build needs the current tool's text, and the combo
    // box does not exist until then. Tools gathered before a failed read are still listed.
    try {
        if (tool >= 0 && tool < library.GetCount()) current = LatheToolLine(tool, library.GetTool(tool));
        // The reference tool is what the others are measured from: it is never offered.
        for (int i = 1; i < library.GetCount(); ++i)
            if (const CTTool entry = library.GetTool(i); entry.IsDefined()) offered.emplace_back(i, LatheToolLine(i, entry));
    } catch (const ToolLibraryError&) {
        // A library that cannot be read offers no tool.
    }
    Build(current);
    // A lathe tool lies along Z: its picture is wider than high.
    picture_->setMinimumSize(180, 120);
    for (const auto& entry : offered) combo_->addItem(entry.second, entry.first);
    Finish();
}

void CDlgSelTool::Build(const QString& currentTool)
{
    setObjectName("196");
    setWindowTitle("Select Tool For Use");
    auto* layout = new QVBoxLayout(this);
    auto* current = new QHBoxLayout;
    current->addWidget(new QLabel("Current Tool:", this));
    auto* currentText = new QLabel(currentTool, this);
    currentText->setObjectName("2222");
    current->addWidget(currentText, 1);
    layout->addLayout(current);

    auto* grid = new QGridLayout;
    auto* label = new QLabel("&Tool:", this);
    combo_ = new QComboBox(this);
    combo_->setObjectName("1240");
    label->setBuddy(combo_);
    grid->addWidget(label, 0, 0);
    grid->addWidget(combo_, 0, 1, 1, 2);
    picture_ = new CBtnTool(this);
    picture_->setObjectName("1243");
    description_ = new QLabel(this);
    description_->setObjectName("1236");
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A fixed minimum overrides the label's own, which would change with each description and
    // shift the layout.
    const char* widest = latheLibrary_ ? "Station 8, nose radius compensated" : "Outer Diam: 0000.0000";
    description_->setMinimumWidth(fontMetrics().horizontalAdvance(widest) + 8);
    grid->addWidget(picture_, 1, 1);
    grid->addWidget(description_, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(this);
    auto* select = buttons->addButton("&Select Tool", QDialogButtonBox::AcceptRole);
    select->setObjectName(QString::number(kSelectTool));
    auto* insert = buttons->addButton("&Insert Tool", QDialogButtonBox::ActionRole);
    insert->setObjectName(QString::number(kInsertTool));
    auto* cancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("2");
    layout->addWidget(buttons);
    // The results 1241 and 1242 both differ from QDialog::Accepted, so a caller has to compare
    // with the two constants.
    connect(select, &QPushButton::clicked, this, [this] { done(kSelectTool); });
    connect(insert, &QPushButton::clicked, this, [this] { done(kInsertTool); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Needs the filled list. Connecting after the row is set and then calling the handler once makes
// the first display run exactly once.
void CDlgSelTool::Finish()
{
    const int row = combo_->findData(tool_);
    // A tool that is not listed falls back to the first row, and tool_ then takes that row's
    // number. In an empty list there is no row to choose, and the handler gets invalid data.
    combo_->setCurrentIndex(row < 0 ? 0 : row);
    connect(combo_, &QComboBox::currentIndexChanged, this, [this] { OnSelectionChange(); });
    OnSelectionChange();
}

void CDlgSelTool::OnSelectionChange()
{
    const QVariant data = combo_->currentData();
    if (latheLibrary_) {
        // Invalid data means that no row is chosen; tool_ then keeps its number.
        if (!data.isValid()) {
            picture_->SetLatheTool(CTTool());
            description_->clear();
            return;
        }
        tool_ = data.toInt();
        try {
            const CTTool tool = latheLibrary_->GetTool(tool_);
            picture_->SetLatheTool(tool);
            description_->setText(QString::fromStdString(tool.GetDescription(metric_ ? 1 : 0)));
        } catch (const ToolLibraryError&) {
            // The number is already taken over at this point; only the picture and the text are
            // emptied.
            picture_->SetLatheTool(CTTool());
            description_->clear();
        }
        return;
    }
    if (!data.isValid()) {
        picture_->SetTool(nullptr, library_->EffectiveShaftHeight());
        description_->clear();
        return;
    }
    tool_ = data.toInt();
    const CTool& tool = library_->GetTool(tool_);
    picture_->SetTool(&tool, library_->EffectiveShaftHeight());
    description_->setText(QString::fromStdString(tool.FormatDescription(metric_ ? 1 : 0)));
}

QString CDlgSelTool::Description() const
{
    return description_->text();
}
