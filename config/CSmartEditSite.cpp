/*
 * Keeps a table of numeric edit fields by id, each with its value in stored units and the text
 * last shown for it. Show turns a value into text and Validate turns text back into a value,
 * reading it only when it differs from the shown text. Validation runs when a changed field loses
 * the focus, through the event filter, and again from DDX_SmartEdit and ValidateAll.
 */
#include "config/CSmartEditSite.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "core/base/IOperator.h"
#include "core/language/ExpressionEvaluator.h"
#include "shell/widgets/FieldLabel.h"

namespace tunedeck {

namespace {
constexpr double kMmPerInch = 25.4;
}

// Checks a field when it loses the focus.
class CSmartEditSite::FocusWatch : public QObject {
public:
    explicit FocusWatch(CSmartEditSite& site) : site_(site) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && !site_.failing_ && !ToOtherWindow(event) && !ToCancel()) {
            for (auto& [id, field] : site_.fields_) {
                // An untouched field is passed over here; ValidateAll still checks its range.
                if (field.edit == watched && site_.IsChanged(id)) {
                    site_.Validate(id, field);
                    break;
                }
            }
        }
        // The event is passed on, so the edit field still handles its own loss of focus.
        return false;
    }

private:
    // The focus goes to a Cancel button: the dialog is left without its values, so nothing is checked and no
    // message stands between the user and the closing (the focus is already on the new widget here).
    static bool ToCancel()
    {
        auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        // Only a direct child of a QDialogButtonBox is recognised; with a cancel button placed
        // elsewhere the field would be checked.
        auto* box = button ? qobject_cast<QDialogButtonBox*>(button->parentWidget()) : nullptr;
        return box && box->buttonRole(button) == QDialogButtonBox::RejectRole;
    }
    // Another program's window or a menu taking the focus is no leaving of the field.
    static bool ToOtherWindow(QEvent* event)
    {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    }
    CSmartEditSite& site_;
};

CSmartEditSite::CSmartEditSite() : watch_(new FocusWatch(*this)) {}

CSmartEditSite::~CSmartEditSite()
{
    // In CPropertyPageBase the site is the second base, so it is destroyed before QWidget deletes
    // the child edits, and the filter comes off while they still exist. An edit destroyed earlier
    // has left its QPointer null.
    for (auto& [id, field] : fields_)
        if (field.edit) field.edit->removeEventFilter(watch_);
    delete watch_;
}

void CSmartEditSite::AddField(int id, QLineEdit* edit, int flags, double initial)
{
    Field& field = fields_[id];
    field.edit = edit;
    field.flags = flags;
    if (edit) edit->installEventFilter(watch_);
    // The flags have to be in the table by now, because FormatValue looks them up by id.
    Show(id, field, initial);
}

// Changes no text: until ShowAll runs, text typed into a length field is read in the new units.
void CSmartEditSite::SetMetric(bool metric) { metric_ = metric; }

// The lower limit of 1 keeps the decimals of a metric length, one fewer, from going below 0.
void CSmartEditSite::SetPrecision(int decimals) { precision_ = std::clamp(decimals, 1, 8); }

void CSmartEditSite::ShowAll()
{
    // Writes the last accepted values, so text typed but not yet validated is lost.
    for (auto& [id, field] : fields_) Show(id, field, field.value);
}

QString CSmartEditSite::FormatValue(int id, double value) const
{
    const auto it = fields_.find(id);
    const bool length = it != fields_.end() && (it->second.flags & kLength);
    // At precision 4 a length of 10 inches shows as 254.000 in metric and as 10.0000 in inches.
    if (length && metric_) return QString::number(value * kMmPerInch, 'f', precision_ - 1);
    return QString::number(value, 'f', precision_);
}

void CSmartEditSite::Show(int id, Field& field, double value)
{
    field.value = value;
    field.shown = FormatValue(id, value);
    if (field.edit) field.edit->setText(field.shown);
}

bool CSmartEditSite::Parse(const Field& field, const QString& text, double& value, QString& error) const
{
    const QString trimmed = text.trimmed();
    if (field.flags & kExpression) {
        int status = kExprOk;
        value = EvaluateExpression(trimmed.toStdString(), &status);
        if (status != kExprOk) {
            error = QString::fromLatin1(ExpressionErrorText(status));
            return false;
        }
    } else {
        bool ok = false;
        value = trimmed.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            error = QStringLiteral("Please enter a number.");
            return false;
        }
    }
    // Back to inches: 254 gives 10. An expression is converted by its result, not term by term.
    if ((field.flags & kLength) && metric_) value /= kMmPerInch;
    return true;
}

void CSmartEditSite::Fail(Field& field, const QString& error)
{
    failing_ = true;
    // A page holds several fields: the message says which one it means, as the control programs' dialogs do.
    std::string text = error.toStdString();
    if (const QString label = FieldLabel(field.edit); !label.isEmpty()) text += "\n\nField: " + label.toStdString();
    ::Operator().MessageBox({text, {}, MsgButtons::Ok, MsgIcon::Warning, 0});
    if (field.edit) {
        // failing_ is still set here, because the focus may be leaving another registered field,
        // which would otherwise be checked in turn.
        field.edit->setFocus();
        field.edit->selectAll();
    }
    failing_ = false;
}

bool CSmartEditSite::Validate(int id, Field& field)
{
    // A field whose edit is gone passes with its last value.
    if (!field.edit) return true;
    // An untouched field keeps its value exactly, not as rounded for showing.
    double value = field.value;
    QString error;
    // Without the IsChanged test, 0.123456 shown as 0.1235 would be stored as 0.1235 by a mere OK.
    if (IsChanged(id) && !Parse(field, field.edit->text(), value, error)) {
        Fail(field, error);
        return false;
    }
    const double low = GetMinValue(id);
    const double high = GetMaxValue(id);
    // Untouched fields are tested too, and both limits are allowed values. The message gives them
    // in the field's units: a length range of 1 to 10 reads 25.400 to 254.000 in metric at
    // precision 4.
    if (value < low || value > high) {
        Fail(field, QStringLiteral("Please enter a value between %1 and %2.")
                        .arg(FormatValue(id, low), FormatValue(id, high)));
        return false;
    }
    // Reached only when all checks passed; after a failure, typed text still counts as changed and
    // is checked again. The accepted text stays as typed and becomes the new reference for
    // IsChanged.
    field.value = value;
    field.shown = field.edit->text();
    return true;
}

bool CSmartEditSite::DDX_SmartEdit(bool save, int id, double& value)
{
    const auto it = fields_.find(id);
    // An unknown id fails without a message, on load as on save.
    if (it == fields_.end()) return false;
    if (!save) {
        Show(id, it->second, value);
        return true;
    }
    if (!Validate(id, it->second)) return false;
    value = it->second.value;
    return true;
}

double CSmartEditSite::Value(int id) const
{
    const auto it = fields_.find(id);
    return it == fields_.end() ? 0.0 : it->second.value;
}

void CSmartEditSite::SetValue(int id, double value)
{
    const auto it = fields_.find(id);
    if (it != fields_.end()) Show(id, it->second, value);
}

bool CSmartEditSite::IsChanged(int id) const
{
    const auto it = fields_.find(id);
    return it != fields_.end() && it->second.edit && it->second.edit->text() != it->second.shown;
}

bool CSmartEditSite::ValidateAll()
{
    // Goes in ascending id order. Fields before the failing one keep their newly read values.
    for (auto& [id, field] : fields_)
        if (!Validate(id, field)) return false;
    return true;
}

double CSmartEditSite::GetMinValue(int) const { return -1000000.0; }
double CSmartEditSite::GetMaxValue(int) const { return 1000000.0; }

}  // namespace tunedeck
