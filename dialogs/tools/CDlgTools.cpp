/*
 * Edits a tool library through one set of fields that shows one tool at a time. ShowTool carries a
 * tool into the number members and the fields, and ReadInto checks them and carries them back.
 * StoreSelected does this for the selected row before another row is shown, before the materials
 * are edited, and on Apply and OK. selectedIndex_ is the row the fields belong to, which differs
 * from the list's current row while a move is being checked. changing_ mutes the list's signal
 * when the code itself moves the row. Copy takes the fields into clipboard_, and Paste fills only
 * the fields, which reach the library with the next store.
 */
#include "dialogs/tools/CDlgTools.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <qdrawutil.h>

#include "core/base/GeomLib.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "dialogs/common/DialogPictures.h"
#include "dialogs/tools/CDlgMatlType.h"
#include "dialogs/tools/CListTools.h"
#include "dialogs/tools/ToolChangerRoutines.h"
#include "shell/widgets/ButtonBoxTexts.h"

namespace {

// The position is the tool's type number: ShowTool sets the combo box row from the type and
// TypeChosen reads it back, so the order must match the kTool constants.
const char* const kTypeNames[] = {"Undefined", "End Mill", "Ball Mill", "Bull Mill", "Drill", "Tapered End Mill"};

// Grid rows of the fields.
// A tapered end mill's tip diameter and a bull mill's corner radius share a row (never both shown); the taper
// angle comes last, so the other types leave no gap between their fields.
enum Row : int {
    kRowDescription, kRowType, kRowMaterial, kRowStation, kRowUpperDiameter, kRowLowerDiameter, kRowOffset,
    kRowHeight, kRowTaper,
};
constexpr int kRowCorner = kRowLowerDiameter;
// The unit labels' ids: one per row, the corner radius's of its own.
constexpr int UnitId(int row) { return 1400 + row; }
// The corner radius shares row 5 with the lower diameter, so UnitId would give both unit labels
// 1405. 1399 lies just below the first row's 1400 and clashes with none.
constexpr int kCornerUnit = 1399;

struct Limits {
    int id;
    double low, high;
};
// The diameter's low end lies above zero, while the corner radius and the second diameter may be
// 0, as they are for types that do not use them.
constexpr Limits kLimits[] = {{CDlgTools::kDiameter, 0.00001, 2}, {CDlgTools::kHeight, -10, 10},
                              {CDlgTools::kTaperAngle, 0, 75},     {CDlgTools::kDiameterOffset, -2, 2},
                              {CDlgTools::kCornerRadius, 0, 5},   {CDlgTools::kSecondDiameter, 0, 2}};

// The id becomes the object name, and the dialog later asks for the field by the same number
// through Control.
QLineEdit* NumberEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setMinimumWidth(parent->fontMetrics().horizontalAdvance("-0000.0000") + 12);
    return edit;
}

// An id of 0 leaves the label without a name; the offset and height labels are such, and the
// constructor finds them by their grid position.
QLabel* Label(QWidget* parent, const QString& text, int id = 0)
{
    auto* label = new QLabel(text, parent);
    if (id) label->setObjectName(QString::number(id));
    return label;
}

// Makes a hidden widget keep its space in the layout, so that the dialog does not jump when the
// type changes.
void KeepPlace(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

}  // namespace

CBtnToolPreview::CBtnToolPreview(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

// Returns 0 and keeps the former picture when the id yields none, and 1 when the new picture is in
// place.
int CBtnToolPreview::SetBitmap(int bitmapId)
{
    const QPixmap picture = TypePictureById(bitmapId, devicePixelRatioF());
    if (picture.isNull()) return 0;
    picture_ = picture;
    bitmapId_ = bitmapId;
    setFixedSize(sizeHint());
    update();
    return 1;
}

QSize CBtnToolPreview::sizeHint() const
{
    // The 4 pixels are the frame, 2 on each side; paintEvent draws the picture at (2, 2) to match.
    return QSize(kTypePictureWidth + 4, kTypePictureHeight + 4);
}

void CBtnToolPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), true, 2);
    if (!picture_.isNull()) painter.drawPixmap(QRect(2, 2, kTypePictureWidth, kTypePictureHeight), picture_);
}

// Builds and connects the controls only; the fields, the list and the materials get their contents
// in OnInitDialog.
CDlgTools::CDlgTools(MachineContext* context, const CToolLibrary& library, QWidget* parent)
    : CDlgBase(170, parent), context_(context), library_(library)
{
    setObjectName("170");
    setWindowTitle("Setup Tool Library");
    InitSite(this, context);
    auto* layout = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    // Alt+Y is Apply's and Alt+U the outer diameter's: the material takes L, so the list takes B and the teeth N.
    auto* listLabel = Label(this, "Tool Li&brary");
    list_ = new CListTools(this);
    list_->setObjectName(QString::number(kList));
    list_->setMinimumWidth(110);
    list_->setMinimumHeight(4 * CListTools::kItemHeight + 8);
    listLabel->setBuddy(list_);
    left->addWidget(listLabel);
    left->addWidget(list_, 1);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    grid_ = new QGridLayout;
    // The columns are label, field, unit and button; the field takes the spare width.
    grid_->setColumnStretch(1, 1);
    description_ = new QLineEdit(this);
    description_->setObjectName(QString::number(kDescription));
    auto* descriptionLabel = Label(this, "D&escription:");
    descriptionLabel->setBuddy(description_);
    grid_->addWidget(descriptionLabel, kRowDescription, 0);
    grid_->addWidget(description_, kRowDescription, 1, 1, 3);

    type_ = new QComboBox(this);
    type_->setObjectName(QString::number(kType));
    for (const char* name : kTypeNames) type_->addItem(name);
    auto* typeLabel = Label(this, "Tool &Type:");
    typeLabel->setBuddy(type_);
    grid_->addWidget(typeLabel, kRowType, 0);
    grid_->addWidget(type_, kRowType, 1, 1, 3);

    material_ = new QComboBox(this);
    material_->setObjectName(QString::number(kMaterial));
    auto* materialLabel = Label(this, "Materia&l Type:");
    materialLabel->setBuddy(material_);
    auto* materials = new QPushButton("Edit Tool &Materials...", this);
    materials->setObjectName(QString::number(kEditMaterials));
    grid_->addWidget(materialLabel, kRowMaterial, 0);
    grid_->addWidget(material_, kRowMaterial, 1, 1, 2);
    grid_->addWidget(materials, kRowMaterial, 3);

    station_ = new QSpinBox(this);
    station_->setObjectName(QString::number(kStation));
    // 0 is a tool without a station (a tool changer fetches it by hand); the dialog keeps it so.
    station_->setRange(0, 20);
    station_->setSpecialValueText("None");
    auto* stationLabel = Label(this, "&Station:");
    stationLabel->setBuddy(station_);
    teeth_ = new QSpinBox(this);
    teeth_->setObjectName(QString::number(kTeeth));
    teeth_->setRange(0, 99);
    auto* teethLabel = Label(this, "&Num Teeth:");
    teethLabel->setBuddy(teeth_);
    auto* stationRow = new QHBoxLayout;
    stationRow->addWidget(station_);
    stationRow->addSpacing(12);
    stationRow->addWidget(teethLabel);
    stationRow->addWidget(teeth_);
    stationRow->addStretch(1);
    grid_->addWidget(stationLabel, kRowStation, 0);
    grid_->addLayout(stationRow, kRowStation, 1, 1, 3);

    // The plain and the outer diameter's labels lie in the same grid cell. UpdateControls shows
    // one of them, depending on whether the type is tapered.
    diameterLabel_ = Label(this, "&Diameter:", 1186);
    outerLabel_ = Label(this, "O&uter Diameter:", 1185);
    secondLabel_ = Label(this, "D&iameter:", 1153);
    grid_->addWidget(diameterLabel_, kRowUpperDiameter, 0);
    grid_->addWidget(outerLabel_, kRowUpperDiameter, 0);
    grid_->addWidget(NumberEdit(this, kDiameter), kRowUpperDiameter, 1);
    grid_->addWidget(secondLabel_, kRowLowerDiameter, 0);
    grid_->addWidget(NumberEdit(this, kSecondDiameter), kRowLowerDiameter, 1);
    // Shares its cells with the second diameter. A bull mill shows this pair, a tapered end mill
    // the other, and the remaining types neither.
    grid_->addWidget(Label(this, "Corner &Radius:", 1154), kRowCorner, 0);
    grid_->addWidget(NumberEdit(this, kCornerRadius), kRowCorner, 1);
    grid_->addWidget(Label(this, "Taper &Angle:", 1155), kRowTaper, 0);
    grid_->addWidget(NumberEdit(this, kTaperAngle), kRowTaper, 1);
    grid_->addWidget(Label(this, "Diameter &Offset:"), kRowOffset, 0);
    grid_->addWidget(NumberEdit(this, kDiameterOffset), kRowOffset, 1);
    grid_->addWidget(Label(this, "&Height/Offset:"), kRowHeight, 0);
    grid_->addWidget(NumberEdit(this, kHeight), kRowHeight, 1);
    auto* currentZ = new QPushButton("Current &Z", this);
    currentZ->setObjectName(QString::number(kCurrentZ));
    grid_->addWidget(currentZ, kRowHeight, 3);
    // The unit of each length (inch or millimetre, by the machine's units) and of the angle.
    for (int row : {kRowUpperDiameter, kRowLowerDiameter, kRowOffset, kRowHeight})
        grid_->addWidget(Label(this, ".0u", UnitId(row)), row, 2);
    // The ".0u" texts are placeholders that OnInitDialog passes on to ExpandAxisLabels by id.
    grid_->addWidget(Label(this, ".0u", kCornerUnit), kRowCorner, 2);
    grid_->addWidget(Label(this, "deg", UnitId(kRowTaper)), kRowTaper, 2);
    // The taper row keeps its height while hidden, so choosing a tapered end mill does not push
    // the other controls about.
    for (int id : {1141, 1155, UnitId(kRowTaper)}) KeepPlace(Control(id));
    static_cast<QLabel*>(Control(1154))->setBuddy(Control(kCornerRadius));
    static_cast<QLabel*>(Control(1155))->setBuddy(Control(kTaperAngle));
    diameterLabel_->setBuddy(Control(kDiameter));
    // These two labels have no id, so they are fetched from the grid, which must be filled by now.
    static_cast<QLabel*>(grid_->itemAtPosition(kRowOffset, 0)->widget())->setBuddy(Control(kDiameterOffset));
    static_cast<QLabel*>(grid_->itemAtPosition(kRowHeight, 0)->widget())->setBuddy(Control(kHeight));

    auto* top = new QHBoxLayout;
    top->addLayout(grid_, 1);
    picture_ = new CBtnToolPreview(this);
    picture_->setObjectName(QString::number(kPicture));
    top->addWidget(picture_, 0, Qt::AlignTop);
    right->addLayout(top);
    right->addStretch(1);

    auto* tools = new QHBoxLayout;
    copy_ = new QPushButton("&Copy Tool", this);
    copy_->setObjectName(QString::number(kCopy));
    paste_ = new QPushButton("&Paste Tool", this);
    paste_->setObjectName(QString::number(kPaste));
    auto* apply = new QPushButton("Appl&y", this);
    apply->setObjectName(QString::number(kApply));
    tools->addWidget(copy_);
    tools->addWidget(paste_);
    tools->addWidget(apply);
    tools->addStretch(1);
    auto* buttons = WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this));
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    tools->addWidget(buttons);
    right->addLayout(tools);
    layout->addLayout(right, 1);
    // Push buttons in a QDialog are auto-default, so without this Enter could press one of these
    // instead of OK.
    for (QPushButton* b : {copy_, paste_, apply, currentZ, materials}) b->setAutoDefault(false);

    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgTools::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::currentRowChanged, this, &CDlgTools::OnListSelection);
    connect(type_, &QComboBox::activated, this, &CDlgTools::OnTypeChange);
    connect(copy_, &QPushButton::clicked, this, &CDlgTools::OnCopy);
    connect(paste_, &QPushButton::clicked, this, &CDlgTools::OnPaste);
    // After a successful store the row is selected again, which brings the scale and the fields in
    // line with what was stored. A failed check leaves the fields as typed.
    connect(apply, &QPushButton::clicked, this, [this] {
        if (StoreSelected()) SelectIndex(selectedIndex_);
    });
    connect(currentZ, &QPushButton::clicked, this, &CDlgTools::OnCurrentZ);
    connect(materials, &QPushButton::clicked, this, &CDlgTools::OnEditMaterials);
}

// Gives -1 for a control that is not directly in the grid. The station and teeth boxes are such
// cases, because they sit in a nested row layout.
int CDlgTools::RowOf(int id) const
{
    const int index = grid_->indexOf(Control(id));
    if (index < 0) return -1;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid_->getItemPosition(index, &row, &column, &rows, &columns);
    return row;
}

// The table goes before the base class: the taper angle gives 75, and an id that is not listed
// gets the base's value.
double CDlgTools::GetMaxValue(int id) const
{
    for (const Limits& l : kLimits)
        if (l.id == id) return l.high;
    return CDlgBase::GetMaxValue(id);
}

double CDlgTools::GetMinValue(int id) const
{
    for (const Limits& l : kLimits)
        if (l.id == id) return l.low;
    return CDlgBase::GetMinValue(id);
}

// The order matters: fields are registered before a value is put in them, the list is filled
// before a row is looked up, and the materials are complete before SelectIndex, because ShowTool
// searches the combo box for the tool's material.
void CDlgTools::OnInitDialog()
{
    for (int id : {kCornerRadius, kDiameter, kDiameterOffset, kHeight, kSecondDiameter})
        AddField(id, kExpression | kLength, 0.0);
    // Registered without kLength, since an angle is not a length.
    AddField(kTaperAngle, kExpression, 0.0);
    ExpandAxisLabels({UnitId(kRowUpperDiameter), UnitId(kRowLowerDiameter), UnitId(kRowOffset), UnitId(kRowHeight),
                      kCornerUnit},
                     false);
    list_->Fill(&library_, 0);
    list_->SetShaftHeight(library_.UpdateShaftHeight());
    picture_->SetBitmap(172);
    FillMaterials(QString());
    CheckMaterials();
    // Opens on the machine's current tool, or on tool 0 without a context. If that tool has no
    // row, the first row is taken.
    const int current = context_ ? context_->currentTool.load() : 0;
    SelectIndex(list_->RowOfTool(current) < 0 ? 0 : list_->RowOfTool(current));
}

// A combo box without a choice reads as type 0, the undefined one.
int CDlgTools::TypeChosen() const
{
    return type_->currentIndex() < 0 ? 0 : type_->currentIndex();
}

// Row 0 is "(Undefined)" and gives an empty string, which ReadInto takes as a cue to find a
// material elsewhere.
QString CDlgTools::MaterialChosen() const
{
    return material_->currentIndex() >= 1 ? material_->currentText() : QString();
}

void CDlgTools::FillMaterials(const QString& select)
{
    material_->clear();
    material_->addItem("(Undefined)");
    for (int i = 0; i < library_.MaterialCount(); ++i)
        material_->addItem(QString::fromStdString(library_.GetMaterial(i).name));
    // This match ignores case. A name that is not found selects "(Undefined)", and so does an
    // empty one.
    const int index = select.isEmpty() ? 0 : material_->findText(select, Qt::MatchFixedString);
    material_->setCurrentIndex(index < 0 ? 0 : index);
    // On a small screen the dialog opens narrower than it would like; the longest material still shows whole.
    material_->setMinimumWidth(material_->sizeHint().width());
}

// Changes the members and the fields but not the library, which is why OnPaste can use it too. An
// undefined tool clears only the description, the offset and the height. Diameter, material,
// station and teeth stay from the tool shown before and serve as starting values once a type is
// chosen.
void CDlgTools::ShowTool(const CTool& tool)
{
    // A type outside 0 to 5 has no row and is shown as undefined.
    type_->setCurrentIndex(tool.type >= 0 && tool.type <= 5 ? tool.type : 0);
    if (tool.IsDefined()) {
        const int index = material_->findText(QString::fromStdString(tool.material), Qt::MatchFixedString);
        material_->setCurrentIndex(index < 1 ? 0 : index);
        description_->setText(QString::fromStdString(tool.description));
        diameter_ = tool.diameter;
        diameterOffset_ = tool.diameterOffset;
        height_ = tool.height;
        station_->setValue(tool.station);
        teeth_->setValue(tool.teeth);
        // extra1 means the taper angle for a tapered end mill and the corner radius for a bull
        // mill, and extra2 is the outer diameter of the tapered one. Other types get 0, so no
        // value of an earlier tool lingers.
        taperAngle_ = tool.type == kToolTaperedEndMill ? tool.extra1 : 0;
        cornerRadius_ = tool.type == kToolBullMill ? tool.extra1 : 0;
        outerDiameter_ = tool.type == kToolTaperedEndMill ? tool.extra2 : 0;
    } else {
        description_->clear();
        diameterOffset_ = 0;
        height_ = 0;
    }
    DDX_SmartEdit(false, kDiameter, diameter_);
    DDX_SmartEdit(false, kDiameterOffset, diameterOffset_);
    DDX_SmartEdit(false, kHeight, height_);
    DDX_SmartEdit(false, kTaperAngle, taperAngle_);
    DDX_SmartEdit(false, kCornerRadius, cornerRadius_);
    DDX_SmartEdit(false, kSecondDiameter, outerDiameter_);
    // Needed here because setting the combo box from code does not emit activated, so OnTypeChange
    // does not run.
    UpdateControls();
}

// Derives what is shown and enabled from the chosen type, the selected row and the clipboard, so
// it has to run after a change to any of them.
void CDlgTools::UpdateControls()
{
    const int type = TypeChosen();
    const bool defined = type != kToolUndefined;
    const bool bull = type == kToolBullMill;
    const bool taper = type == kToolTaperedEndMill;
    // The reference is tool number 0, which is asked of the list because a row need not equal a
    // tool number.
    const bool reference = selectedIndex_ >= 0 && list_->ToolNumberAt(selectedIndex_) == 0;
    picture_->SetBitmap(TypePictureId(type));
    for (int id : {1136, 1154, kCornerUnit}) Control(id)->setVisible(bull);
    for (int id : {1141, 1155, 1143, 1153, 1185, UnitId(kRowTaper), UnitId(kRowLowerDiameter)})
        Control(id)->setVisible(taper);
    diameterLabel_->setVisible(!taper);
    // Apply goes off with an undefined type as well. Such a change is stored by moving to another
    // row, by OK or by editing the materials.
    for (int id : {kCurrentZ, kCornerRadius, kDescription, kDiameter, kDiameterOffset, kHeight, kSecondDiameter, kTeeth,
                   kTaperAngle, kMaterial, kApply, kStation})
        Control(id)->setEnabled(defined);
    // Must follow the loop above, which has just enabled these controls for a defined tool.
    if (reference)
        for (int id : {kCurrentZ, kDescription, kHeight, kDiameterOffset, kStation}) Control(id)->setEnabled(false);
    // Pasting is open to an undefined row, which is how a copied tool gets into a free place;
    // copying needs a defined one. The reference tool takes part in neither.
    paste_->setEnabled(clipboardFull_ && !reference);
    copy_->setEnabled(defined && !reference);
    if (taper != taperLayout_) PlaceDiameterFields(taper);
}

// A tapered end mill shows its outer diameter in the upper row and its tip below. kDiameter holds
// the tip then and the only diameter otherwise, so the two fields trade places while their ids and
// meanings stay.
void CDlgTools::PlaceDiameterFields(bool taper)
{
    QWidget* tip = Control(kDiameter);
    QWidget* outer = Control(kSecondDiameter);
    // Removing a widget from a layout does not delete it; both must leave their cells before they
    // are put into the new ones.
    grid_->removeWidget(tip);
    grid_->removeWidget(outer);
    grid_->addWidget(taper ? outer : tip, kRowUpperDiameter, 1);
    grid_->addWidget(taper ? tip : outer, kRowLowerDiameter, 1);
    diameterLabel_->setBuddy(tip);
    outerLabel_->setBuddy(outer);
    secondLabel_->setBuddy(taper ? tip : outer);
    // The tab order follows the rows.
    setTabOrder(taper ? outer : tip, taper ? tip : outer);
    taperLayout_ = taper;
}

// Shows the message first, then puts the cursor into the offending field with its text selected,
// ready to be overtyped.
void CDlgTools::Fail(const char* text, int focus)
{
    ::Operator().MessageBox({text, {}, MsgButtons::Ok, MsgIcon::Warning, 0});
    if (auto* edit = qobject_cast<QLineEdit*>(Control(focus))) {
        edit->setFocus();
        edit->selectAll();
    }
}

// Fills tool from the fields and returns false, with tool untouched, at the first check that
// fails. The number members may have changed by then. present only supplies a material when none
// is chosen.
bool CDlgTools::ReadInto(CTool& tool, const CTool& present)
{
    for (auto [id, variable] : {std::pair<int, double*>{kDiameter, &diameter_}, {kDiameterOffset, &diameterOffset_},
                                {kHeight, &height_}, {kTaperAngle, &taperAngle_}, {kCornerRadius, &cornerRadius_},
                                {kSecondDiameter, &outerDiameter_}})
        if (!DDX_SmartEdit(true, id, *variable)) return false;
    const int type = TypeChosen();
    // The limit itself is refused: a diameter of 0.5 allows a corner radius below 0.25, but not
    // 0.25.
    if (type == kToolBullMill && cornerRadius_ >= diameter_ / 2) {
        Fail("Parameter Error: Corner Radius must be less than 1/2 of the diameter.", kCornerRadius);
        return false;
    }
    if (type == kToolTaperedEndMill) {
        // Equal diameters pass this check and are dealt with by the next one.
        if (diameter_ > outerDiameter_) {
            Fail("Parameter Error: Taper Diameter must be larger than the diameter.", kSecondDiameter);
            return false;
        }
        // With both diameters the same within the tolerance there is no taper, so the angle
        // becomes 0 and the field is rewritten to show it.
        if (std::fabs(outerDiameter_ - diameter_) <= GetTolerance()) {
            taperAngle_ = 0;
            DDX_SmartEdit(false, kTaperAngle, taperAngle_);
        }
    }
    if (type == kToolUndefined) {
        tool.Reset();
        return true;
    }
    // The choice in the combo box comes first, then the tool's present material, then the first
    // one listed after "(Undefined)". The name stays empty only if the list holds no material at
    // all.
    std::string material = MaterialChosen().toStdString();
    if (material.empty()) material = present.material;
    if (material.empty() && material_->count() > 1) material = material_->itemText(1).toStdString();
    // Uses the same meanings as ShowTool; a type without extra values stores 0 in both.
    double extra1 = 0, extra2 = 0;
    if (type == kToolBullMill) extra1 = cornerRadius_;
    if (type == kToolTaperedEndMill) {
        extra1 = taperAngle_;
        extra2 = outerDiameter_;
    }
    tool.Set(type, material, description_->text().toStdString(), diameter_, diameterOffset_, height_, station_->value(),
             teeth_->value(), extra1, extra2);
    return true;
}

// Returns true when the row has no tool, so callers go on as if it were stored; false means the
// user has to correct a field first.
bool CDlgTools::StoreSelected()
{
    CTool* selected = list_->ToolAt(selectedIndex_);
    if (!selected) return true;
    // The values are read into a copy, so a failed check leaves the selected tool as it was.
    CTool stored = *selected;
    if (!ReadInto(stored, *selected)) return false;
    *selected = stored;
    list_->RedrawLine(selectedIndex_);
    return true;
}

// Shows a row without storing the former one, so callers call StoreSelected first where the fields
// must be kept. The shaft height and the scale are renewed because the tool just stored may have
// changed them.
void CDlgTools::SelectIndex(int row)
{
    list_->SetShaftHeight(library_.UpdateShaftHeight());
    list_->Rescale();
    selectedIndex_ = row;
    // setCurrentRow emits its signal at once; the flag makes OnListSelection return instead of
    // treating this as the user's move.
    changing_ = true;
    list_->setCurrentRow(row);
    changing_ = false;
    if (const CTool* tool = list_->ToolAt(row)) ShowTool(*tool);
}

// The list has already moved when this runs, but the fields still belong to selectedIndex_. On a
// move from row 3 to row 5, the fields are stored in 3 and then 5 is shown; if the check fails,
// the list goes back to 3.
void CDlgTools::OnListSelection()
{
    if (changing_) return;
    const int wanted = list_->currentRow();
    if (wanted == selectedIndex_) return;
    if (!StoreSelected()) {
        // The tool that failed its check stays selected.
        changing_ = true;
        list_->setCurrentRow(selectedIndex_);
        changing_ = false;
        return;
    }
    SelectIndex(wanted);
}

void CDlgTools::OnTypeChange()
{
    // The reference tool cannot be undefined.
    const CTool* selected = list_->ToolAt(selectedIndex_);
    // Puts the tool's stored type back before the controls are updated, so they never show the
    // reference tool as undefined.
    if (selected && list_->ToolNumberAt(selectedIndex_) == 0 && TypeChosen() == kToolUndefined)
        type_->setCurrentIndex(selected->type);
    UpdateControls();
}

void CDlgTools::OnCopy()
{
    const CTool* selected = list_->ToolAt(selectedIndex_);
    CTool copy;
    // Reads the fields, so edits not yet stored are copied too. If a check fails, the former
    // clipboard stays.
    if (!ReadInto(copy, selected ? *selected : CTool())) return;
    clipboard_ = copy;
    clipboardFull_ = true;
    UpdateControls();
}

void CDlgTools::OnPaste()
{
    if (clipboardFull_) ShowTool(clipboard_);
}

void CDlgTools::OnCurrentZ()
{
    // The tests run from left to right and the first that fails ends the routine with the height
    // unchanged.
    if (!context_ || !ConfirmAtcUnconfigured(context_) || !UpdateMachinePosition(context_)) return;
    // Uses the length offset of the machine's current tool, not of the row being edited. With an
    // offset of 1.5, a Z position of -2 and an active offset of -3, the height is 1.5 - 2 + 3 =
    // 2.5.
    height_ = GetToolLengthOffset(context_->currentTool.load()) + context_->axes[2].position.load() -
              context_->activeOffset[2];
    DDX_SmartEdit(false, kHeight, height_);
    auto* edit = qobject_cast<QLineEdit*>(Control(kHeight));
    edit->setFocus();
    edit->selectAll();
}

void CDlgTools::OnEditMaterials()
{
    // The fields are stored first, so the editor works on a library that includes them; a failed
    // check keeps it from opening.
    if (!StoreSelected()) return;
    const QString previous = material_->currentText();
    bool confirmed = false;
    // If this function is set, it replaces the dialog and its return value tells whether the edit
    // was confirmed.
    if (editMaterials) {
        confirmed = editMaterials(library_);
    } else {
        CDlgMatlType dialog(library_, this);
        confirmed = dialog.exec() == QDialog::Accepted;
    }
    if (!confirmed) return;
    // The combo box is refilled before the check, which reads the chosen material from it. The
    // name was saved above because refilling clears the list.
    FillMaterials(selectedIndex_ >= 0 ? previous : QString());
    CheckMaterials();
}

void CDlgTools::CheckMaterials()
{
    // Only this bit of the result leads to the question; the others are ignored.
    if (!(library_.CheckMaterials() & 2)) return;
    MessageBoxRequest ask{"Warning: Some tools have material types that do not exist.\n\nWould you like these types "
                          "added for you?",
                          {}, MsgButtons::YesNo, MsgIcon::Question, 1};
    if (::Operator().MessageBox(ask) != AnswerYes) return;
    QString reselect = MaterialChosen();
    const CTool* selected = list_->ToolAt(selectedIndex_);
    // A material missing from the list shows as "(Undefined)" and reads as empty, so the name
    // comes from the tool itself and can be selected once it has been added.
    if (reselect.isEmpty() && selected) reselect = QString::fromStdString(selected->material);
    if (reselect.isEmpty() && material_->currentIndex() < 0) reselect = "High Speed Steel";
    for (int i = 0; i < library_.ToolCount(); ++i) {
        const CTool& tool = library_.GetTool(i);
        // The look-up is repeated for each tool, so two tools that name the same missing material
        // add it once.
        if (!tool.IsDefined() || library_.FindMaterial(tool.material)) continue;
        library_.AddMaterial(std::make_unique<ToolMaterial>(ToolMaterial{tool.material, 0, 1.0}));
    }
    FillMaterials(reselect);
}

// A selection without a tool counts as stored and lets the dialog close.
void CDlgTools::accept()
{
    // The selected tool is stored (and checked) before the dialog ends: a tool that fails keeps it open.
    if (!StoreSelected()) return;
    QDialog::accept();
}
