/*
 * Keeps the dialog's text fields, its scroll bars and the mill scene's numbers in step. A change
 * is written to the scene, the part or clamp is placed again, a partner control is updated where
 * there is one, and Render follows. The scene holds mm and degrees whatever unit the fields show.
 * Setting a control from code also fires its signal, so the handlers return at once while
 * updating_ is above zero, and code that fills controls must raise it first.
 */
#include "cellview/setup/MillClampsDialog.h"

#include "cellview/setup/FixtureDialogParts.h"

#include "shell/base/ShellUtilities.h"

#include <QLineEdit>
#include <QScrollBar>

namespace {

constexpr double kMillMmPerInch = 25.4;

QString AngleText(double degrees) { return QString::asprintf("%.2f", degrees); }

}  // namespace

MillClampsDialog::MillClampsDialog(int templateId, StockSetupEnvironment environment, double tableLength,
                                   QWidget* parent)
    : StockClampsDialog(templateId, std::move(environment), 0, parent), tableLength_(tableLength)
{
}

void MillClampsDialog::FollowPartAndPlace()
{
    for (QLineEdit* e : partEdits_) connect(e, &QLineEdit::textChanged, this, [this] { OnPartChanged(); });
    connect(placePos_, &QLineEdit::textChanged, this, [this] { OnPositionText(); });
    connect(placeAngle_, &QLineEdit::textChanged, this, [this] { OnAngleText(); });
    connect(posBar_, &QScrollBar::valueChanged, this, [this](int v) { OnPositionBar(v); });
    connect(angleBar_, &QScrollBar::valueChanged, this, [this](int v) { OnAngleBar(v); });
}

void MillClampsDialog::ShowPart()
{
    const clampsetup::MillTableScene& scene = MillScene();
    ++updating_;
    partEdits_[0]->setText(MmLength(scene.partX));
    partEdits_[1]->setText(MmLength(scene.partY));
    partEdits_[2]->setText(AngleText(scene.partAngle));
    --updating_;
    PartShown();
}

void MillClampsDialog::StandOnTable()
{
    clampsetup::MillTableScene& scene = MillScene();
    // The preview comes first, since the table's shape is read only if the scene still has no
    // table afterwards. The part is limited before the models are built from it.
    if (env_.preview) CreateOwnPreview();
    if (!scene.Table()) scene.LoadTableShape(env_.cellBase + "TABLE.RWX");
    scene.LimitPart();
    scene.BuildAll();
    ShowPart();
}

void MillClampsDialog::OnPartChanged()
{
    if (updating_) return;
    clampsetup::MillTableScene& scene = MillScene();
    const double unit = Metric() ? 1 : kMillMmPerInch;
    bool numbers = true;
    for (QLineEdit* e : partEdits_) numbers = numbers && IsNumberText(e->text().toStdString());
    // With inches shown, a typed 2 becomes 50.8 mm; text that begins with no number reads as 0.
    scene.partX = FieldNumber(partEdits_[0]->text()) * unit;
    scene.partY = FieldNumber(partEdits_[1]->text()) * unit;
    scene.partAngle = FieldNumber(partEdits_[2]->text());
    // LimitPart stands first so that it runs even when a field is not a number. ShowPart calls
    // PartShown itself, so either branch reaches it once.
    if (scene.LimitPart() || !numbers) ShowPart();
    else PartShown();
    scene.BuildStock();
    Render();
}

void MillClampsDialog::ShowPlaceFields()
{
    clampsetup::MillTableScene& scene = MillScene();
    const double position = scene.PositionAt(current_), angle = scene.AngleAt(current_);
    // Without the count, a bar's whole number would come back through OnPositionBar and overwrite
    // the finer position in the record.
    ++updating_;
    posBar_->setValue(BarValue(position));
    angleBar_->setValue(BarValue(angle));
    placePos_->setText(MmLength(position));
    placeAngle_->setText(AngleText(angle));
    --updating_;
}

void MillClampsDialog::OnPositionText()
{
    if (updating_) return;
    clampsetup::MillTableScene& scene = MillScene();
    double& position = scene.PositionAt(current_);
    const std::string text = placePos_->text().toStdString();
    position = FieldNumber(placePos_->text()) * (Metric() ? 1 : kMillMmPerInch);
    // Decided before PlaceAt, which may limit the value behind this reference: 14 inches is 355.6
    // mm, too far for a 330 mm table. Acceptable text is left as typed, so the cursor does not
    // jump.
    const bool rewrite = !IsUnsignedNumberText(text) || position > tableLength_;
    scene.PlaceAt(current_);
    ++updating_;
    if (rewrite) placePos_->setText(MmLength(position));
    posBar_->setValue(BarValue(position));
    --updating_;
    Render();
}

void MillClampsDialog::OnAngleText()
{
    if (updating_) return;
    clampsetup::MillTableScene& scene = MillScene();
    double& angle = scene.AngleAt(current_);
    angle = FieldNumber(placeAngle_->text());
    // Tested on the typed angle, as PlaceAt may bring it back within range.
    const bool rewrite = !IsNumberText(placeAngle_->text().toStdString()) || angle < -90 || angle > 90;
    scene.PlaceAt(current_);
    ++updating_;
    if (rewrite) placeAngle_->setText(AngleText(angle));
    angleBar_->setValue(BarValue(angle));
    --updating_;
    Render();
}

void MillClampsDialog::OnPositionBar(int value)
{
    if (updating_) return;
    // The bar counts whole mm even while the field shows inches; MmLength makes the text.
    MillScene().PositionAt(current_) = value;
    MillScene().PlaceAt(current_);
    ++updating_;
    placePos_->setText(MmLength(value));
    --updating_;
    Render();
}

void MillClampsDialog::OnAngleBar(int value)
{
    if (updating_) return;
    MillScene().AngleAt(current_) = value;
    MillScene().PlaceAt(current_);
    ++updating_;
    placeAngle_->setText(AngleText(double(value)));
    --updating_;
    Render();
}
