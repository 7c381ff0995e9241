/*
 * Lets the user choose how the 3D cell models and colours its stock, and stores the choice in the
 * program's settings file. The constructor reads the stored values into the public members and
 * fills the controls from them. While the dialog is open, the handlers change color and material
 * at once, whereas the check box and the threshold are collected by DoDataExchange. Run ties this
 * together: it shows the dialog and, once accepted, writes the members in one batch and calls the
 * rebuild callback. Showing the dialog without Run yields edited members but writes nothing.
 */
#include "cellview/setup/CDlgSetup3dVerifier.h"

#include "verify/StockSettings.h"

#include "cellview/setup/FixtureDialogParts.h"
#include "cellview/setup/StockMaterials.h"
#include "cellview/setup/StockSetupDialogs.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// A new mill's stock is of its default material, in that material's colour; a new lathe's is plastic, whose
// colour is the one kept.
static_assert(stocksetup::MaterialColor(kMillVerify3D.material, 0) == kMillVerify3D.color);
static_assert(kLatheVerify3D.material == stocksetup::kPlastic);

// Takes the three low bytes as red, green and blue, and ignores higher bits: 255 gives pure red,
// 0xFF8000 gives red 0, green 128, blue 255.
QColor ColorOfValue(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// The inverse of ColorOfValue for opaque colours; the alpha of the QColor is dropped.
int ValueOfColor(const QColor& color) { return stocksetup::ColorValue(color.red(), color.green(), color.blue()); }

// The controls are filled before their signals are connected, so filling them runs no handler;
// OnMaterial and EnableThreshold are therefore called by hand to bring the dependent controls into
// step. The argument has been moved into env_, so the body must read env_ and not the parameter.
CDlgSetup3dVerifier::CDlgSetup3dVerifier(Environment environment, QWidget* parent)
    : CDlgBase(398, parent), env_(std::move(environment))
{
    setWindowTitle("3D Verify Setup");
    // What the cell builds its workpiece from, with the cell's own defaults.
    const Verify3DSettings kept = ReadVerify3DSettings(plat::Profile(env_.programIni), env_.machine);
    verify3D = kept.cut;
    polygonSize = kept.polygonSize;
    color = kept.color;
    material = kept.material;
    const MachineContext* context = GetMachineContext();
    // Without a machine context the unit label falls back to inches.
    const bool metric = context && context->units.load() == 1;

    auto* mesh = new QGroupBox("Workpiece", this);
    auto* meshGrid = new QGridLayout(mesh);
    show_ = new QCheckBox("Show 3D &Verifier", mesh);
    show_->setObjectName(QString::number(kShowVerifier));
    auto* thresholdEdit = new QLineEdit(mesh);
    thresholdEdit->setObjectName(QString::number(kThreshold));
    thresholdEdit->setMinimumWidth(80);
    auto* thresholdLabel = new QLabel("&Threshold:", mesh);
    thresholdLabel->setObjectName(QString::number(kThresholdLabel));
    thresholdLabel->setBuddy(thresholdEdit);
    auto* unit = new QLabel(metric ? "mm" : "inch", mesh);
    unit->setObjectName(QString::number(kUnit));
    // Edit, label and unit are kept together so that EnableThreshold can switch them as one.
    threshold_[0] = thresholdEdit;
    threshold_[1] = thresholdLabel;
    threshold_[2] = unit;
    meshGrid->addWidget(show_, 0, 0, 1, 3);
    meshGrid->addWidget(thresholdLabel, 1, 0);
    meshGrid->addWidget(thresholdEdit, 1, 1);
    meshGrid->addWidget(unit, 1, 2);

    auto* stock = new QGroupBox("Stock", this);
    auto* stockGrid = new QGridLayout(stock);
    materials_ = new QComboBox(stock);
    materials_->setObjectName(QString::number(kMaterialList));
    for (const stocksetup::StockMaterial& m : stocksetup::kStockMaterials) materials_->addItem(m.name);
    auto* materialLabel = new QLabel("&Material:", stock);
    materialLabel->setBuddy(materials_);
    colorLabel_ = new QLabel("Color:", stock);
    colorLabel_->setObjectName(QString::number(kColorLabel));
    auto* swatch = new QFrame(stock);
    swatch->setObjectName(QString::number(kSwatch));
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    swatch->setMinimumSize(60, 24);
    swatch_ = swatch;
    editColor_ = new QPushButton("&Edit Color...", stock);
    editColor_->setObjectName(QString::number(kEditColor));
    stockGrid->addWidget(materialLabel, 0, 0);
    stockGrid->addWidget(materials_, 0, 1, 1, 2);
    // The label and the edit button share this grid cell. OnMaterial shows one and hides the
    // other: the button for plastic, the label for a material with a fixed colour.
    stockGrid->addWidget(colorLabel_, 1, 0);
    stockGrid->addWidget(editColor_, 1, 0);
    stockGrid->addWidget(swatch_, 1, 1, 1, 2);
    auto* stockButton = new QPushButton("&Stock && Vise Settings...", stock);
    stockButton->setObjectName(QString::number(kStockButton));
    stockGrid->addWidget(stockButton, 2, 0, 1, 3);

    auto* all = new QVBoxLayout(this);
    all->addWidget(mesh);
    all->addWidget(stock);
    all->addStretch(1);
    all->addLayout(OkCancelRow(this, [this] { accept(); }));

    AddField(kThreshold, thresholdEdit, kExpression | kLength | kRefuseOutOfRange, polygonSize);
    show_->setChecked(verify3D);
    // An index the list doesn't have selects nothing; material then keeps its stored number until
    // the user picks an entry.
    materials_->setCurrentIndex(material >= 0 && material < materials_->count() ? material : -1);
    OnMaterial();
    EnableThreshold();

    connect(show_, &QCheckBox::clicked, this, [this] { EnableThreshold(); });
    connect(materials_, &QComboBox::currentIndexChanged, this, [this] { OnMaterial(); });
    connect(editColor_, &QPushButton::clicked, this, [this] { OnEditColor(); });
    // A machine without a stock-and-vise set-up (the lathes) would make this a button that does nothing.
    stockButton->setEnabled(bool(env_.stockSettings));
    connect(stockButton, &QPushButton::clicked, this, [this] {
        if (env_.stockSettings) env_.stockSettings();
    });
}

int CDlgSetup3dVerifier::SwatchColor() const { return ValueOfColor(swatch_->palette().color(QPalette::Window)); }

void CDlgSetup3dVerifier::SetSwatch(int value)
{
    QPalette p = swatch_->palette();
    p.setColor(QPalette::Window, ColorOfValue(value));
    swatch_->setPalette(p);
}

// Brings the swatch, the label or button, and color into line with the selected material. Because
// color is overwritten, going from plastic to a metal and back does not restore the colour picked
// earlier: plastic then starts from the metal's.
void CDlgSetup3dVerifier::OnMaterial()
{
    const int selected = materials_->currentIndex();
    if (selected < 0) {
        color = SwatchColor();
        return;
    }
    material = selected;
    const bool plastic = material == stocksetup::kPlastic;
    SetSwatch(stocksetup::MaterialColor(material, color));
    colorLabel_->setVisible(!plastic);
    editColor_->setVisible(plastic);
    // Choosing a metal takes its colour for the stock's colour.
    color = SwatchColor();
}

// An empty result means the user cancelled, and color and swatch stay as they are. The system's
// dialog reports a cancel as an invalid QColor, which is turned into the same empty result.
void CDlgSetup3dVerifier::OnEditColor()
{
    std::optional<int> chosen;
    if (env_.pickColor) {
        chosen = env_.pickColor(color);
    } else {
        const QColor picked = QColorDialog::getColor(ColorOfValue(color), this, "Color");
        if (picked.isValid()) chosen = ValueOfColor(picked);
    }
    if (!chosen) return;
    color = *chosen;
    SetSwatch(color);
}

void CDlgSetup3dVerifier::EnableThreshold()
{
    for (QWidget* w : threshold_) w->setEnabled(show_->isChecked());
}

// The threshold goes first: if it is refused on saving, the function returns before verify3D or
// material has been touched.
bool CDlgSetup3dVerifier::DoDataExchange(bool save)
{
    if (!DDX_SmartEdit(save, kThreshold, polygonSize)) return false;
    if (save) {
        verify3D = show_->isChecked();
        // With nothing selected, currentIndex() is -1, which must not replace the material number.
        if (materials_->currentIndex() >= 0) material = materials_->currentIndex();
    } else {
        show_->setChecked(verify3D);
    }
    return true;
}

// Together with GetMinValue this limits the threshold to 0.004 to 0.1 inches; other ids get the
// base class's limits.
double CDlgSetup3dVerifier::GetMaxValue(int id) const
{
    return id == kThreshold ? kMaxThreshold : CDlgBase::GetMaxValue(id);
}

double CDlgSetup3dVerifier::GetMinValue(int id) const
{
    return id == kThreshold ? kMinThreshold : CDlgBase::GetMinValue(id);
}

// After a Cancel the members may already differ from the file, since color and material follow the
// user's choices at once. The early return keeps those values from being written, so a caller
// should go by the result before using them.
int CDlgSetup3dVerifier::Run()
{
    if (SetupDialogShowModal()(*this) != QDialog::Accepted) return QDialog::Rejected;
    plat::ProfileBatch batch;
    batch.WriteInt("Verify", "Verify3D", verify3D ? 1 : 0)
        .WriteDouble("Verify", "PolygonSize", polygonSize)
        .WriteInt("Verify", "Color", color)
        .WriteInt("Verify", "Material", material);
    plat::Profile file(env_.programIni);
    // A failed write is reported and returned as Rejected, and the workpiece is not rebuilt, so
    // the cell is not asked to build from settings that were not stored.
    if (!file.Apply(batch)) {
        Operator().MessageBox({SettingsNotWritten(env_.programIni), "", MsgButtons::Ok, MsgIcon::Error, 0});
        return QDialog::Rejected;
    }
    if (env_.rebuildWorkpiece) env_.rebuildWorkpiece();
    return QDialog::Accepted;
}
