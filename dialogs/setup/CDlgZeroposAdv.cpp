#include "dialogs/setup/CDlgZeroposAdv.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/AppProfile.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/context/PositionServer.h"
#include "dialogs/common/DialogButtons.h"
#include "dialogs/common/MachineUnits.h"
#include "dialogs/setup/CDlgSetValue.h"
#include "dialogs/tools/ToolChangerRoutines.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/ShellStrings.h"
#include "shell/widgets/CSmartEditSite.h"

namespace {

constexpr char kSection[] = "ZeroPosOffset";
constexpr int kPictureSize = 64;
// The tool in a chosen side's picture.
constexpr char kToolColour[] = "#37474f";
constexpr char kChosenToolColour[] = "#1e88e5";

// The side pictures of X and Y, sides 1 to 3.
constexpr const char* kSidePictures[2][3] = {{"zero-x-center", "zero-x-minus", "zero-x-plus"},
                                             {"zero-y-center", "zero-y-minus", "zero-y-plus"}};

QPixmap ZeroPicture(const char* name, bool chosen)
{
    QFile file(QString(":/icons/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray svg = file.readAll();
    if (chosen) svg.replace(kToolColour, kChosenToolColour);
    QSvgRenderer renderer(svg);
    const qreal scale = 2;
    QPixmap picture(QSize(kPictureSize, kPictureSize) * scale);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, kPictureSize, kPictureSize));
    return picture;
}

int SideFromProfile(const AppProfile* profile, const char* key)
{
    const int side = profile ? profile->GetProfileInt(kSection, key, 1) : 1;
    // A damaged value is no side: the centre, as on a first use.
    return side >= 1 && side <= 3 ? side : 1;
}

QString Fixed4(double value)
{
    return QString::asprintf("%.4f", value);
}

}  // namespace

CDlgZeroposAdv::CDlgZeroposAdv(MachineContext* context, QWidget* parent, AppProfile* profile)
    : QDialog(parent),
      context_(context),
      profile_(profile ? profile : (CWKAV32App::Instance() ? CWKAV32App::Instance()->Profile() : nullptr)),
      axes_(new QButtonGroup(this)),
      sources_(new QButtonGroup(this)),
      group_(new QGroupBox("Configuring Offset Value", this))
{
    setObjectName("336");
    setWindowTitle("Set Axis To Zero");
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("Set the Axis to define the Zero Position", this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* advice = new QLabel("Before defining the zero position of the selected axis, ensure that the tool is touching "
                              "the stock. This stock side should be parallel to the selected axis.",
                              this);
    advice->setWordWrap(true);
    layout->addWidget(advice);

    auto* middle = new QHBoxLayout;
    auto* axesBox = new QGroupBox("Axes:", this);
    auto* axesLayout = new QVBoxLayout(axesBox);
    const char* const axisNames[] = {"&X", "&Y", "&Z"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(axisNames[i], axesBox);
        radio->setObjectName(QString::number(kAxisX + i));
        axes_->addButton(radio, i);
        axesLayout->addWidget(radio);
    }
    axesLayout->addStretch(1);
    middle->addWidget(axesBox);

    group_->setObjectName(QString::number(kGroup));
    auto* grid = new QGridLayout(group_);
    auto* sideRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(group_);
        button->setObjectName(QString::number(kSide1 + i));
        button->setCheckable(true);
        button->setIconSize(QSize(kPictureSize, kPictureSize));
        button->setAutoRaise(false);
        sides_[static_cast<std::size_t>(i)] = button;
        sideRow->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, i] { OnSide(i + 1); });
    }
    sideRow->addStretch(1);
    grid->addLayout(sideRow, 0, 0, 1, 4);
    const QString unit = context && context->units.load() == 1 ? "mm" : "Inch";
    const auto edit = [this](int id) {
        auto* e = new QLineEdit(group_);
        e->setObjectName(QString::number(id));
        e->setMaximumWidth(fontMetrics().horizontalAdvance("-00000.0000") + 16);
        return e;
    };
    const auto label = [this](int id, const QString& text) {
        auto* l = new QLabel(text, group_);
        l->setObjectName(QString::number(id));
        return l;
    };
    auto* useTool = new QRadioButton("Use Tool Radius:", group_);
    useTool->setObjectName(QString::number(kUseToolRadius));
    auto* other = new QRadioButton("Other Value:", group_);
    other->setObjectName(QString::number(kOtherValue));
    sources_->addButton(useTool, 0);
    sources_->addButton(other, 1);
    auto* toolRadiusEdit = edit(kToolRadius);
    toolRadiusEdit->setReadOnly(true);
    grid->addWidget(useTool, 1, 0);
    grid->addWidget(toolRadiusEdit, 1, 1);
    grid->addWidget(label(kRadiusUnit, unit), 1, 2);
    grid->addWidget(other, 2, 0);
    auto* valueRow = new QHBoxLayout;
    valueRow->setContentsMargins(0, 0, 0, 0);
    valueRow->addWidget(edit(kValueX));
    valueRow->addWidget(edit(kValueY));
    grid->addLayout(valueRow, 2, 1);
    grid->addWidget(label(kOtherUnit, unit), 2, 2);
    auto* zPicture = label(kZPicture, {});
    zPicture->setPixmap(ZeroPicture("zero-z-offset", false));
    grid->addWidget(zPicture, 3, 0, 1, 4, Qt::AlignLeft);
    grid->addWidget(label(kZLabel, "Offset Value:"), 4, 0);
    grid->addWidget(edit(kValueZ), 4, 1);
    grid->addWidget(label(kZUnit, unit), 4, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(5, 1);
    middle->addWidget(group_, 1);
    layout->addLayout(middle);

    layout->addWidget(OkCancelButtons(this, Qt::Horizontal, "&OK", "&Cancel"));

    connect(axes_, &QButtonGroup::idClicked, this, [this] { UpdateControls(); });
    connect(sources_, &QButtonGroup::idClicked, this, [this] { UpdateControls(); });
}

QWidget* CDlgZeroposAdv::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

void CDlgZeroposAdv::showEvent(QShowEvent* event)
{
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CDlgZeroposAdv::OnInitDialog()
{
    const double unit = ShownUnitsPerInch(context_);
    static_cast<QLineEdit*>(Control(kToolRadius))->setText(Fixed4(toolRadius * unit));
    sources_->button(0)->setChecked(true);
    axes_->button(0)->setChecked(true);
    xSide = SideFromProfile(profile_, "AxX");
    ySide = SideFromProfile(profile_, "AxY");
    xValue = profile_ ? profile_->GetProfileDouble(kSection, "UserOffsetAxX", 0) : 0;
    yValue = profile_ ? profile_->GetProfileDouble(kSection, "UserOffsetAxY", 0) : 0;
    zValue = profile_ ? profile_->GetProfileDouble(kSection, "UserOffsetAxZ", 0) : 0;
    static_cast<QLineEdit*>(Control(kValueX))->setText(Fixed4(xValue * unit));
    static_cast<QLineEdit*>(Control(kValueY))->setText(Fixed4(yValue * unit));
    static_cast<QLineEdit*>(Control(kValueZ))->setText(Fixed4(zValue * unit));
    UpdateControls();
}

void CDlgZeroposAdv::UpdateControls()
{
    axis = axes_->checkedId();
    radiusSource = sources_->checkedId();
    const bool z = axis == 2;
    for (int id : {int(kSide1), int(kSide2), int(kSide3), int(kUseToolRadius), int(kOtherValue), int(kToolRadius),
                   int(kRadiusUnit), int(kOtherUnit)})
        Control(id)->setVisible(!z);
    Control(kValueX)->setVisible(axis == 0);
    Control(kValueY)->setVisible(axis == 1);
    for (int id : {int(kZPicture), int(kValueZ), int(kZLabel), int(kZUnit)}) Control(id)->setVisible(z);
    // At the centre no radius is needed.
    const bool xRadius = axis == 0 && xSide != 1;
    const bool yRadius = axis == 1 && ySide != 1;
    for (int id : {int(kUseToolRadius), int(kOtherValue), int(kToolRadius), int(kRadiusUnit), int(kOtherUnit)})
        Control(id)->setEnabled(xRadius || yRadius);
    Control(kValueX)->setEnabled(xRadius);
    Control(kValueY)->setEnabled(yRadius);
    for (QToolButton* button : sides_) button->setChecked(false);
    static const char* const kGroupTitles[] = {"Configuring X Offset Value", "Configuring Y Offset Value",
                                               "Configuring Z Offset Value"};
    if (axis >= 0 && axis <= 2) group_->setTitle(kGroupTitles[axis]);
    if (axis != 0 && axis != 1) return;
    const int side = axis == 0 ? xSide : ySide;
    for (int i = 0; i < 3; ++i) {
        const bool chosen = side == i + 1;
        sides_[static_cast<std::size_t>(i)]->setIcon(ZeroPicture(kSidePictures[axis][i], chosen));
        sides_[static_cast<std::size_t>(i)]->setChecked(chosen);
    }
}

void CDlgZeroposAdv::OnSide(int side)
{
    if (axis == 0)
        xSide = side;
    else if (axis == 1)
        ySide = side;
    UpdateControls();
}

void CDlgZeroposAdv::accept()
{
    // Each value must be a number: a typing slip must not move the work zero. A refused value of another axis
    // is brought into view with its axis.
    const struct {
        int id;
        int axis;
        double* value;
    } fields[] = {{kValueX, 0, &xValue}, {kValueY, 1, &yValue}, {kValueZ, 2, &zValue}};
    double read[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto* edit = static_cast<QLineEdit*>(Control(fields[i].id));
        if (ReadPlainNumber(edit->text(), read[i])) continue;
        if (axis != fields[i].axis) {
            axes_->button(fields[i].axis)->setChecked(true);
            UpdateControls();
        }
        ::Operator().MessageBox({StdStr(61713), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
        edit->setFocus();
        edit->selectAll();
        return;
    }
    const double unit = ShownUnitsPerInch(context_);
    for (int i = 0; i < 3; ++i) *fields[i].value = read[i] / unit;
    if (profile_) {
        profile_->WriteProfileInt(kSection, "AxX", xSide);
        profile_->WriteProfileInt(kSection, "AxY", ySide);
        profile_->WriteProfileDouble(kSection, "UserOffsetAxX", xValue);
        profile_->WriteProfileDouble(kSection, "UserOffsetAxY", yValue);
        profile_->WriteProfileDouble(kSection, "UserOffsetAxZ", zValue);
    }
    axis = axes_->checkedId();
    radiusSource = sources_->checkedId();
    QDialog::accept();
}

int SetAxisToZero(MachineContext* context, QWidget* parent)
{
    if (!context || !ConfirmAtcUnconfigured(context)) return 0;
    std::array<double, 4> position = ProgramPosition(context);
    const double diameter = GetToolDiameter(context->currentTool.load());
    CDlgZeroposAdv dialog(context, parent);
    dialog.toolRadius = diameter / 2;
    if (dialog.exec() != QDialog::Accepted) return 0;
    if (dialog.axis == 2) {
        position[2] = -dialog.zValue;
    } else if (dialog.axis == 0 || dialog.axis == 1) {
        const int side = dialog.axis == 0 ? dialog.xSide : dialog.ySide;
        const double radius =
            dialog.radiusSource == 1 ? (dialog.axis == 0 ? dialog.xValue : dialog.yValue) : diameter / 2;
        const double at[] = {0, -radius, radius};
        if (side < 1 || side > 3) return 0;
        position[static_cast<std::size_t>(dialog.axis)] = at[side - 1];
    } else {
        return 0;
    }
    if (!SetAxisPositions(context, position.data())) return 0;
    MarkAxesChanged(context, 255);
    PublishAxisPositions(context, 255);
    return 1;
}
