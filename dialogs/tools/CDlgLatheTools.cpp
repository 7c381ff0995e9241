/*
 * Edits a lathe tool library on a working copy. The constructor copies the tools into tools_,
 * SelectTool stores the shown tool through StoreShown and ReadShown before it shows the next one,
 * and accept writes the copy back, so Cancel leaves the library as it was. The fields hold the
 * edits of the selected tool until they are stored; the picture and the list text follow them as a
 * preview. TakeOffset works out an offset from the position and the offsets that held when the
 * dialog opened. Tool 0 is the reference tool and is shown but not edited.
 */
#include "dialogs/tools/CDlgLatheTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <qdrawutil.h>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "lathe/LatheToolShapes.h"
#include "lathe/LatheTools.h"
#include "dialogs/tools/ToolPainterCanvas.h"
#include "shell/displays/CWndPosView.h"
#include "shell/widgets/ButtonBoxTexts.h"

namespace {

// The frame is 2 pixels; the outline keeps 6 more from it so that the tip's cross stays inside.
constexpr int kLathePictureFrame = 2;
constexpr int kLathePictureInset = 8;
constexpr int kLatheIconSize = 32;
constexpr double kOffsetLimit = 10;     // inches either way: more than any tool on these lathes reaches
constexpr double kTouchLimit = 20;      // inches: more than the travel of either lathe
constexpr std::size_t kOutlineMost = 100; // the 3D cell builds no model of a larger outline
// The shape list's entry for a tool of a shape the list does not name (a library written by hand): the tool
// keeps its shape index and its own outline.
constexpr int kOtherShape = -1;

QString LatheListText(int n, const LatheToolRecord& tool)
{
    // Numbers are padded to two digits: an undefined tool 3 reads "(T03) Undefined".
    return QString::asprintf("(T%02d) ", n) + (tool.defined ? QString::fromStdString(tool.name) : QString("Undefined"));
}

QLabel* LatheLabel(QWidget* parent, const QString& text, int id = 0)
{
    auto* label = new QLabel(text, parent);
    if (id) label->setObjectName(QString::number(id));
    return label;
}

QLineEdit* LatheNumberEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setMinimumWidth(parent->fontMetrics().horizontalAdvance("-0000.0000") + 12);
    return edit;
}

// An axis's value as the Position window writes it (its decimals, its rounding, no "-0").
QString PositionText(char letter, int axis, double inches, bool inch)
{
    constexpr int kInchDecimals = 4, kMetricDecimals = 3, kWidth = 16;
    const std::string row = FormatPositionRow(letter, axis, inches, inch ? kInchDecimals : kMetricDecimals,
                                              inch ? 1.0 : 25.4, inch, kWidth);
    // Drops the row's first character, the axis letter, and its last two: a row of 20 characters
    // keeps those at 1 to 17, and trimmed removes the padding.
    return QString::fromStdString(row.substr(1, row.size() - 3)).trimmed();
}

// The outline at a scale in a room, in the painter's pen.
void DrawLatheOutline(QPainter& painter, const LatheToolRecord& tool, const QRect& room, double scale)
{
    ToolPainterCanvas canvas(painter);
    ToolLibraryServer::Draw(tool, canvas, room.left(), room.top(), room.right(), room.bottom(), scale);
}

double LatheScaleFor(const LatheToolRecord& tool, const QRect& room)
{
    ToolExtents extents;
    if (!ToolLibraryServer::Extents(tool, extents)) return 1;
    const double spanX = extents.maxX - extents.minX, spanY = extents.maxY - extents.minY;
    // The smaller of the two fits wins, so the whole outline stays inside the room. In a room of
    // 24 by 24, an outline 0.5 wide and 0.25 high allows 48 across and 96 up, and 48 is used. A
    // span of zero is skipped to avoid dividing by it, and an outline without any span gets scale
    // 1.
    double scale = 0;
    if (spanY > 0) scale = room.height() / spanY;
    if (spanX > 0) scale = scale > 0 ? std::min(scale, room.width() / spanX) : room.width() / spanX;
    return scale > 0 ? scale : 1;
}

QIcon LatheOutlineIcon(const LatheToolRecord& tool, qreal ratio)
{
    // The pixmap has ratio times the pixels but is drawn in logical units: at ratio 2 it holds 64
    // by 64 pixels while the code below still draws on 32 by 32, with 4 free on each side.
    QPixmap pixmap(QSize(kLatheIconSize, kLatheIconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    const QRect room(4, 4, kLatheIconSize - 8, kLatheIconSize - 8);
    DrawLatheOutline(painter, tool, room, LatheScaleFor(tool, room));
    return QIcon(pixmap);
}

}  // namespace

CLatheToolPicture::CLatheToolPicture(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(sizeHint());
}

void CLatheToolPicture::SetTool(std::optional<LatheToolRecord> tool)
{
    tool_ = std::move(tool);
    // The scale depends on both the outline and the widget's size, so it is worked out here and
    // again in resizeEvent; paintEvent only uses it.
    ComputeScale();
    update();
}

void CLatheToolPicture::ComputeScale()
{
    const QRect room = rect().adjusted(kLathePictureInset, kLathePictureInset, -kLathePictureInset, -kLathePictureInset);
    scale_ = tool_ ? LatheScaleFor(*tool_, room) : 1;
}

void CLatheToolPicture::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    ComputeScale();
}

void CLatheToolPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), true, kLathePictureFrame);
    painter.fillRect(rect().adjusted(kLathePictureFrame, kLathePictureFrame, -kLathePictureFrame, -kLathePictureFrame), Qt::white);
    // Without a tool only the frame and the white ground are drawn.
    if (!tool_) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    DrawLatheOutline(painter, *tool_, rect().adjusted(kLathePictureInset, kLathePictureInset, -kLathePictureInset, -kLathePictureInset), scale_);
}

CDlgLatheTools::CDlgLatheTools(ToolLibraryServer& library, MachineContext* context, double position0,
                               double position1, bool inch, QWidget* parent)
    : CDlgBase(0, parent), library_(library), context_(context), position_{position0, position1}, inch_(inch)
{
    setObjectName("LatheToolLibrary");
    setWindowTitle("Setup Tool Library");
    InitSite(this, context);
    // The index in tools_ is the tool's number in the library, and accept counts on that when it
    // writes the tools back.
    for (int n = 0; n < library_.Count(); ++n) {
        LatheToolRecord tool;
        library_.Tool(n, tool);
        tools_.push_back(tool);
    }
    // Keeps the current tool's offsets as they were at opening, because position_ was taken under
    // them. Editing that tool here must not change them, or TakeOffset would combine an old
    // position with a new offset. A current tool outside the library leaves the initial values.
    if (const int current = context_ ? context_->currentTool.load() : 0;
        current >= 0 && current < static_cast<int>(tools_.size())) {
        inForce_[0] = tools_[static_cast<std::size_t>(current)].offset0;
        inForce_[1] = tools_[static_cast<std::size_t>(current)].offset1;
    }

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kList));
    list_->setIconSize(QSize(kLatheIconSize, kLatheIconSize));
    auto* listLabel = LatheLabel(this, "Tool &Library");
    listLabel->setBuddy(list_);
    left->addWidget(listLabel);
    left->addWidget(list_, 1);
    layout->addLayout(left);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    shape_ = new QComboBox(this);
    shape_->setObjectName(QString::number(kShape));
    // Each entry carries its shape index as data: 0 for undefined, -1 for "Other", otherwise the
    // listed shape's own index. The code reads this data and not the row, so the entries' order is
    // free.
    shape_->addItem("Undefined", 0);
    for (const LatheToolShape& shape : LatheToolShapes())
        shape_->addItem(QString::fromUtf8(shape.name.data(), static_cast<int>(shape.name.size())), shape.index);
    shape_->addItem("Other", kOtherShape);
    auto* shapeLabel = LatheLabel(this, "Tool &Shape:");
    shapeLabel->setBuddy(shape_);
    grid->addWidget(shapeLabel, row, 0);
    grid->addWidget(shape_, row++, 1, 1, 3);

    name_ = new QLineEdit(this);
    name_->setObjectName(QString::number(kName));
    auto* nameLabel = LatheLabel(this, "&Name:");
    nameLabel->setBuddy(name_);
    grid->addWidget(nameLabel, row, 0);
    grid->addWidget(name_, row++, 1, 1, 3);

    description_ = new QLineEdit(this);
    description_->setObjectName(QString::number(kDescription));
    auto* descriptionLabel = LatheLabel(this, "Descr&iption:");
    descriptionLabel->setBuddy(description_);
    grid->addWidget(descriptionLabel, row, 0);
    grid->addWidget(description_, row++, 1, 1, 3);

    station_ = new QSpinBox(this);
    station_->setObjectName(QString::number(kStation));
    // 0: the tool sits in no turret station (a tool post holds it).
    station_->setRange(0, kTurretStations);
    station_->setSpecialValueText("None");
    auto* stationLabel = LatheLabel(this, "S&tation:");
    stationLabel->setBuddy(station_);
    radiusComp_ = new QCheckBox("Nose &radius compensation", this);
    radiusComp_->setObjectName(QString::number(kRadiusComp));
    radiusComp_->setToolTip("Checked, the control offsets the path by the tool's nose radius (TRC); clear, the "
                            "tool's tip follows the path as programmed (TSC)");
    auto* stationRow = new QHBoxLayout;
    stationRow->addWidget(station_);
    stationRow->addSpacing(12);
    stationRow->addWidget(radiusComp_);
    stationRow->addStretch(1);
    grid->addWidget(stationLabel, row, 0);
    grid->addLayout(stationRow, row++, 1, 1, 3);

    // Alt+Z and Alt+X are the Current buttons': the offsets' labels take letters no other control has.
    const struct {
        const char* label;
        int field, unit, button;
        const char* buttonText;
    } offsets[] = {{"Z O&ffset:", kOffsetZ, kUnitZ, kCurrentZ, "Current &Z"},
                   {"X Offs&et:", kOffsetX, kUnitX, kCurrentX, "Current &X"}};
    for (const auto& o : offsets) {
        QLineEdit* edit = LatheNumberEdit(this, o.field);
        auto* label = LatheLabel(this, o.label);
        label->setBuddy(edit);
        auto* take = new QPushButton(o.buttonText, this);
        take->setObjectName(QString::number(o.button));
        // Push buttons in a Qt dialog are auto-default unless told otherwise, and Enter in a field
        // could then take an offset instead of pressing OK.
        take->setAutoDefault(false);
        take->setToolTip(o.button == kCurrentZ
                             ? "The tool's tip touches the face at the Z below: the offset that makes the Position "
                               "window read that Z here"
                             : "The tool's tip touches the diameter below: the offset that makes the Position window "
                               "read half of it (X counts the radius) here");
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(LatheLabel(this, ".0u", o.unit), row, 2);
        grid->addWidget(take, row++, 3);
    }
    position_label_ = LatheLabel(this, QString(), kPosition);
    grid->addWidget(position_label_, row++, 1, 1, 3);
    const struct {
        const char* label;
        int field, unit;
    } touches[] = {{"Tip &at face Z:", kTouchZ, kUnitTouchZ},
                   {"Tip on &diameter:", kTouchDiameter, kUnitTouchDiameter}};
    for (const auto& t : touches) {
        QLineEdit* edit = LatheNumberEdit(this, t.field);
        auto* label = LatheLabel(this, t.label);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(LatheLabel(this, ".0u", t.unit), row++, 2);
    }

    outline_ = new QLineEdit(this);
    outline_->setObjectName(QString::number(kOutline));
    outline_->setToolTip("The corners of the tool's outline as Z,X pairs from its tip, separated by blanks");
    // The unit goes into the label: the outline takes the whole row.
    auto* outlineLabel = LatheLabel(this, inch_ ? "&Outline (in):" : "&Outline (mm):", kUnitOutline);
    outlineLabel->setBuddy(outline_);
    grid->addWidget(outlineLabel, row, 0);
    grid->addWidget(outline_, row++, 1, 1, 3);

    auto* right = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    picture_ = new CLatheToolPicture(this);
    picture_->setObjectName(QString::number(kPicture));
    top->addWidget(picture_, 0, Qt::AlignTop);
    right->addLayout(top);
    right->addStretch(1);
    auto* buttons = WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this));
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    right->addWidget(buttons);
    layout->addLayout(right, 1);

    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgLatheTools::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Rows set by the dialog itself arrive here too; changing_ filters them out, so that
        // putting the old row back after a failed check does not start another selection.
        if (changing_ || row == selected_) return;
        if (!SelectTool(row)) {
            // The tool that failed its check stays chosen.
            changing_ = true;
            list_->setCurrentRow(selected_);
            changing_ = false;
        }
    });
    // activated and textEdited report only what the operator does. ShowTool fills the same
    // controls in code, and with signals that also fire then, merely selecting a tool would
    // replace its outline with the standard one.
    connect(shape_, &QComboBox::activated, this, [this] { OnShapeChosen(); });
    connect(outline_, &QLineEdit::textEdited, this, [this] { UpdatePicture(); });
    connect(name_, &QLineEdit::textEdited, this, [this] { ShowListText(); });
    connect(static_cast<QPushButton*>(Control(kCurrentZ)), &QPushButton::clicked, this, [this] { TakeOffset(0); });
    connect(static_cast<QPushButton*>(Control(kCurrentX)), &QPushButton::clicked, this, [this] { TakeOffset(1); });
}

double CDlgLatheTools::GetMaxValue(int id) const
{
    // In inches, the offsets run from -10 to 10, the face Z from -20 to 20, and the diameter from
    // 0 to 20, since a diameter cannot be negative. Other fields keep the base class's limits.
    if (id == kTouchZ || id == kTouchDiameter) return kTouchLimit;
    return id == kOffsetZ || id == kOffsetX ? kOffsetLimit : CDlgBase::GetMaxValue(id);
}

double CDlgLatheTools::GetMinValue(int id) const
{
    if (id == kTouchZ) return -kTouchLimit;
    if (id == kTouchDiameter) return 0;
    return id == kOffsetZ || id == kOffsetX ? -kOffsetLimit : CDlgBase::GetMinValue(id);
}

void CDlgLatheTools::OnInitDialog()
{
    AddField(kOffsetZ, kExpression | kLength, 0.0);
    AddField(kOffsetX, kExpression | kLength, 0.0);
    AddField(kTouchZ, kExpression | kLength, touchZ_);
    AddField(kTouchDiameter, kExpression | kLength, touchDiameter_);
    ExpandAxisLabels({kUnitZ, kUnitX, kUnitTouchZ, kUnitTouchDiameter}, false);
    position_label_->setText(QString("Position: Z %1  X %2 %3")
                                 .arg(PositionText('Z', 0, position_[0], inch_),
                                      PositionText('X', 1, position_[1], inch_), inch_ ? "in" : "mm"));
    // Each item is added empty and then filled by RefreshListItem, which is also what updates it
    // after an edit, so text and icon are made in one place.
    for (int n = 0; n < static_cast<int>(tools_.size()); ++n) {
        list_->addItem(QString());
        RefreshListItem(n);
    }
    list_->setMinimumWidth(list_->sizeHintForColumn(0) + 2 * list_->frameWidth() + 24);
    // Every standard outline shows whole in the program's units.
    int widest = 0;
    for (const LatheToolShape& shape : LatheToolShapes())
        widest = std::max(widest, outline_->fontMetrics().horizontalAdvance(OutlineText(StandardOutline(shape.index))));
    outline_->setMinimumWidth(widest + 16);
    const int current = context_ ? context_->currentTool.load() : 0;
    // Opens on the machine's current tool, or on tool 0 when that number is not in the library.
    const int first = current >= 0 && current < static_cast<int>(tools_.size()) ? current : 0;
    // No tool is shown yet, so there is nothing to store: -1 makes SelectTool skip StoreShown,
    // which would otherwise read the still empty controls into a tool.
    selected_ = -1;
    SelectTool(first);
}

void CDlgLatheTools::RefreshListItem(int n)
{
    QListWidgetItem* item = list_->item(n);
    if (!item) return;
    const LatheToolRecord& tool = tools_[static_cast<std::size_t>(n)];
    item->setText(LatheListText(n, tool));
    item->setIcon(LatheOutlineIcon(tool, devicePixelRatioF()));
}

bool CDlgLatheTools::SelectTool(int n)
{
    if (n < 0 || n >= static_cast<int>(tools_.size())) return false;
    // The old tool is stored before selected_ changes, because StoreShown writes to the tool
    // selected_ names. When its check fails nothing has moved, and the caller restores the list's
    // row.
    if (selected_ >= 0 && !StoreShown()) return false;
    selected_ = n;
    changing_ = true;
    list_->setCurrentRow(n);
    changing_ = false;
    ShowTool(n);
    return true;
}

QString CDlgLatheTools::OutlineText(const std::vector<ToolPoint>& outline) const
{
    // Points are held in inches and written in the program's units: a corner at 0.3, 0.05 is
    // written as 7.62 and 1.27 in metric, with up to 3 decimals, or 4 in inches.
    const double factor = inch_ ? 1.0 : 25.4;
    const int decimals = inch_ ? 4 : 3;
    QStringList pairs;
    for (const ToolPoint& p : outline)
        pairs << FormatNumber(p.x * factor, decimals) + "," + FormatNumber(p.y * factor, decimals);
    return pairs.join(' ');
}

bool CDlgLatheTools::ParseOutlineText(const QString& text, std::vector<ToolPoint>& outline) const
{
    const double factor = inch_ ? 1.0 : 25.4;
    outline.clear();
    // Blanks part the corners and a comma parts the two numbers, so neither can be used otherwise:
    // "0.3, 0.05" falls into two pieces and is refused, and a decimal comma as in "0,3,0,05" gives
    // four values and is refused as well.
    for (const QString& pair : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList values = pair.split(',');
        if (values.size() != 2) return false;
        double x = 0, y = 0;
        // On a failure the outline keeps the corners read so far, so callers use it only when the
        // result is true.
        if (!ReadPlainNumber(values[0].trimmed(), x) || !ReadPlainNumber(values[1].trimmed(), y)) return false;
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        outline.push_back({x / factor, y / factor});
    }
    // An empty text is accepted and gives no corners; ReadShown is what demands at least three.
    return true;
}

void CDlgLatheTools::ShowTool(int n)
{
    const LatheToolRecord& tool = tools_[static_cast<std::size_t>(n)];
    // A defined tool whose index matches no listed shape is shown as "Other", and an undefined one
    // as entry 0. Tool 0 gets no entry at all, so currentData is empty and reads as 0, which is
    // why the methods below test for tool 0 separately.
    const int listed = tool.defined && FindLatheToolShape(tool.shapeIndex) ? tool.shapeIndex : kOtherShape;
    // The reference tool has no shape of its own: the list shows none.
    shape_->setCurrentIndex(n == 0 ? -1 : shape_->findData(tool.defined ? listed : 0));
    name_->setText(QString::fromStdString(tool.name));
    description_->setText(QString::fromStdString(tool.description));
    station_->setValue(tool.station);
    radiusComp_->setChecked(tool.radiusCompensated);
    offsetZ_ = tool.offset0;
    offsetX_ = tool.offset1;
    DDX_SmartEdit(false, kOffsetZ, offsetZ_);
    DDX_SmartEdit(false, kOffsetX, offsetX_);
    outline_->setText(OutlineText(tool.outline));
    UpdateControls();
    UpdatePicture();
}

void CDlgLatheTools::UpdateControls()
{
    const bool reference = selected_ == 0;
    // The fields open only for a defined tool other than the reference. The shape list stays open
    // for an undefined tool, since choosing a shape there is how it becomes defined.
    const bool defined = shape_->currentData().toInt() != 0 && !reference;
    for (QWidget* w : std::initializer_list<QWidget*>{name_, description_, station_, radiusComp_, outline_,
                                                       Control(kOffsetZ), Control(kOffsetX), Control(kCurrentZ),
                                                       Control(kCurrentX), Control(kTouchZ), Control(kTouchDiameter)})
        w->setEnabled(defined && !reference);
    shape_->setEnabled(!reference);
    if (reference) {
        shape_->setToolTip("The reference tool is the one the other tools' offsets are measured from");
    } else {
        shape_->setToolTip(QString());
    }
}

void CDlgLatheTools::UpdatePicture()
{
    if (selected_ < 0) return;
    // Works on a copy, so the preview never alters the stored tool. While the outline is half
    // typed and does not parse, the copy keeps the stored outline and the picture does not go
    // blank at each key.
    LatheToolRecord shown = tools_[static_cast<std::size_t>(selected_)];
    shown.defined = shape_->currentData().toInt() != 0 || selected_ == 0;
    std::vector<ToolPoint> outline;
    if (ParseOutlineText(outline_->text(), outline)) shown.outline = outline;
    // An undefined tool or one without corners empties the picture.
    picture_->SetTool(shown.defined && !shown.outline.empty() ? std::optional<LatheToolRecord>(shown) : std::nullopt);
}

void CDlgLatheTools::ShowListText()
{
    QListWidgetItem* item = list_->item(selected_);
    if (!item || selected_ <= 0) return;
    // A record made only for its text: the list follows the typed name at once, while tools_ gets
    // it when StoreShown runs. The icon is not redrawn until then either.
    LatheToolRecord shown;
    shown.defined = shape_->currentData().toInt() != 0;
    shown.name = name_->text().trimmed().toStdString();
    item->setText(LatheListText(selected_, shown));
}

void CDlgLatheTools::OnShapeChosen()
{
    if (selected_ <= 0) return;
    const int index = shape_->currentData().toInt();
    const LatheToolRecord& stored = tools_[static_cast<std::size_t>(selected_)];
    // Only a listed shape rewrites the outline and perhaps the name. "Undefined" and "Other" leave
    // both fields as they are, so going back to another entry still finds the typed text.
    if (index > 0) {
        // A new shape brings its standard outline; a name that only said the old shape follows the new one.
        const LatheToolShape* previous = stored.defined ? FindLatheToolShape(stored.shapeIndex) : nullptr;
        const QString oldName = name_->text();
        if (oldName.isEmpty() || (previous && oldName == QString::fromUtf8(previous->name.data(),
                                                                           static_cast<int>(previous->name.size()))))
            name_->setText(shape_->currentText());
        // The standard outline replaces whatever the field held, including corners typed by hand.
        // The field is set in code, which sends no textEdited, so UpdatePicture is called below.
        outline_->setText(OutlineText(StandardOutline(index)));
    }
    UpdateControls();
    UpdatePicture();
    ShowListText();
}

void CDlgLatheTools::TakeOffset(int axis)
{
    double& touched = axis == 0 ? touchZ_ : touchDiameter_;
    // Reads the touched value from its field first; when that fails, the offset stays as it was.
    if (!DDX_SmartEdit(true, axis == 0 ? kTouchZ : kTouchDiameter, touched)) return;
    double& offset = axis == 0 ? offsetZ_ : offsetX_;
    const int id = axis == 0 ? kOffsetZ : kOffsetX;
    // Axis 0 is Z and axis 1 is X. For X the touched value is passed as the whole diameter, so any
    // halving belongs to LatheMeasuredOffset and must not be added here. The position and the
    // offset in force both date from the opening of the dialog and belong together.
    offset = LatheMeasuredOffset(axis, position_[axis], inForce_[axis], touched);
    // Writes the result into the field, where it can still be changed by hand; it reaches the tool
    // when StoreShown reads the fields.
    DDX_SmartEdit(false, id, offset);
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    edit->setFocus();
    edit->selectAll();
}

void CDlgLatheTools::Fail(const char* text, QWidget* focus)
{
    ::Operator().MessageBox({text, {}, MsgButtons::Ok, MsgIcon::Warning, 0});
    // The focus is set after the message has been answered, and the text is selected so that
    // typing replaces it.
    focus->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) edit->selectAll();
}

bool CDlgLatheTools::ReadShown(LatheToolRecord& tool)
{
    if (selected_ == 0) return true;  // the reference tool is not edited
    // Reads the fields into the caller's copy of the tool. A false result leaves the dialog on
    // this tool, with the operator already told by Fail where one of the checks below refused the
    // input.
    if (!DDX_SmartEdit(true, kOffsetZ, offsetZ_) || !DDX_SmartEdit(true, kOffsetX, offsetX_)) return false;
    const int shape = shape_->currentData().toInt();
    if (shape == 0) {
        // Storing a tool as undefined resets the whole record: its name, station, offsets and
        // outline are gone once the tool is left or OK is pressed, although the fields showed them
        // until then.
        tool = LatheToolRecord{};
        return true;
    }
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        Fail("A tool needs a name: the tool lists show it.", name_);
        return false;
    }
    std::vector<ToolPoint> outline;
    if (!ParseOutlineText(outline_->text(), outline)) {
        Fail("The outline must be Z,X pairs of numbers separated by blanks, such as \"0,0 0.3,0.05 0.3,0.15\".",
             outline_);
        return false;
    }
    // Three corners are the fewest that enclose an area. The message spells out both limits, so a
    // change of kOutlineMost must be made there too.
    if (outline.size() < 3 || outline.size() > kOutlineMost) {
        Fail("The outline needs at least 3 and at most 100 corners.", outline_);
        return false;
    }
    // The record is written only from here on, after all checks have passed, so a refused input
    // leaves it as it came.
    tool.defined = true;
    tool.name = name.toStdString();
    tool.description = description_->text().trimmed().toStdString();
    tool.station = station_->value();
    tool.radiusCompensated = radiusComp_->isChecked();
    tool.offset0 = offsetZ_;
    tool.offset1 = offsetX_;
    // "Other" keeps a shape index the list does not name; from a listed shape it leaves none.
    if (shape != kOtherShape)
        tool.shapeIndex = shape;
    else if (FindLatheToolShape(tool.shapeIndex))
        tool.shapeIndex = 0;
    tool.outline = outline;
    return true;
}

bool CDlgLatheTools::StoreShown()
{
    if (selected_ < 0) return true;
    // ReadShown fills a copy that starts from the stored tool, so whatever the dialog does not
    // show is carried over, and the stored tool is replaced only after a successful read.
    LatheToolRecord tool = tools_[static_cast<std::size_t>(selected_)];
    if (!ReadShown(tool)) return false;
    tools_[static_cast<std::size_t>(selected_)] = tool;
    RefreshListItem(selected_);
    return true;
}

void CDlgLatheTools::accept()
{
    // Only the shown tool still needs storing, as SelectTool stored the others when they were
    // left. If either step fails the dialog stays open and the library has received nothing. The
    // loop below starts at 1, so the reference tool is not written.
    if (!UpdateData(true) || !StoreShown()) return;
    // Only what changed reaches the library: an editor closed with OK but no change leaves it unmodified.
    for (int n = 1; n < static_cast<int>(tools_.size()); ++n) library_.SetTool(n, tools_[static_cast<std::size_t>(n)]);
    QDialog::accept();
}

int RunLatheToolEditor(ToolLibraryServer& library, MachineContext* context, QWidget* owner, double position0,
                       double position1, bool inch)
{
    // Runs the dialog modally. By the time OK is reported, accept has already put the tools into
    // the library; any other ending counts as cancelled.
    CDlgLatheTools dialog(library, context, position0, position1, inch, owner);
    return dialog.exec() == QDialog::Accepted ? kLatheEditorOk : kLatheEditorCancelled;
}
