/*
 * Keeps numeric edit fields by control id, each with its value in stored units, which for lengths
 * are inches. Typing only marks a field as changed; leaving it, or saving through DDX_SmartEdit,
 * parses the text, converts it from the shown unit and applies the limits. A refused entry is
 * reported in a message box, and an accepted one is shown again when reformat is set. InitSite has
 * to come before lookups by id, because Control searches below the owner it sets.
 */
#include "shell/widgets/CSmartEditSite.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/base/AppProfile.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/language/ExpressionEvaluator.h"
#include "shell/base/ShellServices.h"
#include "shell/base/ShellStrings.h"
#include "shell/widgets/FieldLabel.h"

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kInchPerMm = 0.03937007874015748;

// Other kinds of control give an empty text, which ExpandAxisLabels then passes over.
QString TextOf(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    return {};
}

void SetTextOf(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control)) group->setTitle(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
}

}  // namespace

// Carries a field's changes and its leaving to the site, ahead of the dialog's own handling (the filter
// runs before the field's own event handling; the change connection is made at registration).
class CSmartEditSite::FieldWatch : public QObject {
public:
    explicit FieldWatch(CSmartEditSite& site) : site_(site) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The message box of Report takes the focus from the field itself; without the reporting_
        // test that would start a second read and report. False is returned throughout, so the
        // edit still handles its own event.
        if (event->type() != QEvent::FocusOut || site_.reporting_) return false;
        // Another program's window or a menu taking the focus is no leaving of the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        for (const auto& [id, field] : site_.fields_)
            if (field.edit == watched) {
                site_.OnEditNotify(id, kKillFocus);
                break;
            }
        return false;
    }

private:
    CSmartEditSite& site_;
};

CSmartEditSite::CSmartEditSite() : watch_(new FieldWatch(*this)) {}

// The site is the last base of CDlgBase and CPropertyPageBase, so it goes while the Qt base and
// its child edits still live. The edits are unhooked before the watch is deleted.
CSmartEditSite::~CSmartEditSite()
{
    for (auto& [id, field] : fields_)
        if (field.edit) {
            field.edit->removeEventFilter(watch_);
            QObject::disconnect(field.edit, nullptr, watch_, nullptr);
        }
    delete watch_;
}

void CSmartEditSite::InitSite(QWidget* owner, MachineContext* context, const AppProfile* profile)
{
    owner_ = owner;
    // A context or profile passed in wins over the program-wide one. With no profile at all the
    // precisions stay as they are.
    context_ = context ? context : GetMachineContext();
    if (!profile)
        if (ShellServices* shell = ShellServices::Current()) profile = shell->Profile();
    profile_ = profile;
    LoadPrecisions(false);
}

QWidget* CSmartEditSite::Control(int id) const
{
    // Controls are found by object name, the id written in decimal, at any depth below the owner.
    return owner_ ? owner_->findChild<QWidget*>(QString::number(id)) : nullptr;
}

bool CSmartEditSite::AddField(int id, int flags, double value)
{
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    return edit && AddField(id, edit, flags, value);
}

bool CSmartEditSite::AddField(int id, QLineEdit* edit, int flags, double value)
{
    // An id registered again drops its old edit first; otherwise the old edit's changes would
    // still count for this field, or the same edit would be connected twice.
    if (SmartField* old = Find(id); old && old->edit) {
        old->edit->removeEventFilter(watch_);
        QObject::disconnect(old->edit, nullptr, watch_, nullptr);
    }
    SmartField& field = fields_[id];
    field = SmartField{id, flags, false, false, value, edit};
    Watch(field);
    DisplayField(id);
    return true;
}

void CSmartEditSite::Watch(SmartField& field)
{
    if (!field.edit) return;
    field.edit->installEventFilter(watch_);
    const int id = field.id;
    // The id is captured, not the field, so each change looks up the current entry.
    QObject::connect(field.edit, &QLineEdit::textChanged, watch_, [this, id] { OnEditNotify(id, kEditChange); });
}

CSmartEditSite::SmartField* CSmartEditSite::Find(int id)
{
    const auto it = fields_.find(id);
    return it == fields_.end() ? nullptr : &it->second;
}

const CSmartEditSite::SmartField* CSmartEditSite::Field(int id) const
{
    const auto it = fields_.find(id);
    return it == fields_.end() ? nullptr : &it->second;
}

// An unknown id gives 0, the same as a field that holds zero.
double CSmartEditSite::Value(int id) const
{
    const SmartField* field = Field(id);
    return field ? field->value : 0.0;
}

void CSmartEditSite::LoadPrecisions(bool skip)
{
    if (skip) return;
    if (profile_) {
        valuePrecision_ = std::clamp(profile_->GetProfileInt("Defaults", "ValueDispPrec", 4), 0, 9);
        anglePrecision_ = std::clamp(profile_->GetProfileInt("Defaults", "AngleDispPrec", 2), 0, 9);
    }
    // Shows the stored values again, so text typed but not yet read is replaced.
    DisplayAllFields();
}

bool CSmartEditSite::Metric() const
{
    return context_ && context_->units.load() == 1;
}

QString CSmartEditSite::FormatNumber(double x, int decimals)
{
    // With 4 decimals 1.25 goes from "1.2500" to "1.25", and 3 from "3.0000" to "3". With 0
    // decimals 100 has no point, so its zeros are kept.
    QString text = QString::number(x, 'f', std::clamp(decimals, 0, 9));
    if (text.contains('.')) {
        while (text.endsWith('0')) text.chop(1);
        if (text.endsWith('.')) text.chop(1);
    }
    // A small negative value rounds to "-0": the operator sees a plain zero.
    if (text == "-0") text = "0";
    return text;
}

// Takes the number at the start and ignores what follows: "12.5mm" gives 12.5, ".5" gives 0.5 and
// "abc" gives 0.
double CSmartEditSite::LeadingNumber(const QString& text)
{
    // Only a decimal number counts: "inf", "nan" and hexadecimal forms are no entry of a field.
    const std::string s = text.toStdString();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // Looks ahead with j, so an exponent counts only when a digit follows: "2e3" is 2000,
        // while "5e+" stays 5.
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            i = j;
        }
    }
    const double value = std::strtod(s.substr(start, i - start).c_str(), nullptr);
    // An entry such as 1e999 overflows to infinity and counts as 0.
    return std::isfinite(value) ? value : 0.0;
}

void CSmartEditSite::DisplayField(int id)
{
    SmartField* field = Find(id);
    if (!field) return;
    int digits = GetPrecision(id);
    double x = field->value;
    // On a metric machine a stored 0.12345 becomes 3.13563 and, with a precision of 4, shows as
    // "3.136": a millimetre is the smaller unit, so one decimal fewer is used.
    if ((field->flags & kLength) && Metric()) {
        x *= kMmPerInch;
        if (digits > 0) --digits;
    } else if (field->flags & kAngle) {
        x *= context_ ? context_->degreesPerUnit : 1.0;
        digits = anglePrecision_;
    }
    if (field->edit) field->edit->setText(FormatNumber(x, digits));
    // setText raises textChanged, which marks the field as changed through OnEditNotify. Clearing
    // the flags has to come after it, or a mere display would count as an entry.
    field->changed = false;
    field->invalid = false;
}

void CSmartEditSite::DisplayAllFields()
{
    for (auto& [id, field] : fields_) DisplayField(id);
}

// Returns 0 when the entry was taken or there was nothing to take, otherwise a status for Report;
// a refused entry leaves the stored value alone and sets invalid.
int CSmartEditSite::ReadField(int id)
{
    SmartField* field = Find(id);
    if (!field || !field->edit) return 0;
    const QString text = field->edit->text().trimmed();
    if (text.isEmpty()) {
        field->invalid = false;
        return 0;  // an empty field keeps its value
    }
    double x = 0;
    if (field->flags & kExpression) {
        int status = kExprOk;
        // The expression is worked out in the shown unit; its result is converted below like a
        // plain number.
        x = EvaluateExpression(text.toStdString(), &status);
        if (status != kExprOk) {
            field->invalid = true;
            return status;
        }
    } else {
        x = LeadingNumber(text);
    }
    field->invalid = false;
    // Reverses the conversion of DisplayField before the limits are tested, since these are in
    // stored units: 50.8 typed on a metric machine is tested and stored as 2.
    if ((field->flags & kLength) && Metric()) {
        x *= kInchPerMm;
    } else if (field->flags & kAngle) {
        const double dpi = context_ ? context_->degreesPerUnit : 1.0;
        // A factor of zero leaves the number as typed instead of dividing by it.
        if (dpi != 0) x /= dpi;
    }
    const double high = GetMaxValue(id);
    const double low = GetMinValue(id);
    if ((x > high || x < low) && (field->flags & kRefuseOutOfRange)) {
        field->invalid = true;
        return kOutOfRange;
    }
    if (x > high || x < low) {
        // Without kRefuseOutOfRange the value moves to the nearer limit: with the base limits
        // 2000000 becomes 1000000. It is shown at once, whatever reformat says, so that the
        // operator sees what was stored.
        field->value = x > high ? high : low;
        DisplayField(id);
        return 0;
    }
    field->value = x;
    return 0;
}

void CSmartEditSite::Report(int id, int status)
{
    std::string text;
    if (status == kOutOfRange) {
        // The limits as the field shows its values: millimetres on a metric machine, degrees for a rotary one.
        const SmartField* field = Find(id);
        // The limits are kept in stored units: a length limit of 10 reads 254 in the message on a
        // metric machine.
        double scale = 1;
        int digits = GetPrecision(id);
        if (field && (field->flags & kLength) && Metric()) {
            scale = kMmPerInch;
        } else if (field && (field->flags & kAngle)) {
            scale = context_ ? context_->degreesPerUnit : 1.0;
            digits = anglePrecision_;
        }
        text = Str(61715)
                   .arg(FormatNumber(GetMinValue(id) * scale, digits), FormatNumber(GetMaxValue(id) * scale, digits))
                   .toStdString();
    } else {
        text = ExpressionErrorText(status);
    }
    // A dialog holds several fields: the message says which one it means.
    if (const QString label = FieldLabel(id); !label.isEmpty()) text += "\n\nField: " + label.toStdString();
    reporting_ = true;
    ::Operator().MessageBox({text, {}, MsgButtons::Ok, MsgIcon::Warning, 0});
    reporting_ = false;
}

QString CSmartEditSite::FieldLabel(int id) const
{
    const SmartField* field = Field(id);
    return field ? ::FieldLabel(field->edit) : QString();
}

int CSmartEditSite::OnEditNotify(int id, int notification)
{
    SmartField* field = Find(id);
    if (!field) return 0;
    if (notification == kEditChange) {
        field->changed = true;
    } else if (notification == kKillFocus && field->changed) {
        const int status = ReadField(id);
        field = Find(id);
        if (status != 0)
            Report(id, status);
        else if (reformat)
            DisplayField(id);
        // Cleared after a refusal too, so passing through the field again does not repeat the
        // message. The invalid flag stays set, and DDX_SmartEdit still reads the entry again on
        // saving.
        field->changed = false;
    }
    return 0;
}

// Works for registered fields and for plain edits found by id. On a failed save the variable keeps
// its value, the operator has been told and the edit has the focus with its text selected.
bool CSmartEditSite::DDX_SmartEdit(bool save, int id, double& variable)
{
    SmartField* field = Find(id);
    if (!field) {
        auto* edit = qobject_cast<QLineEdit*>(Control(id));
        // A dialog without this control passes, and the variable is left as it is.
        if (!edit) return true;
        if (!save) {
            // Up to 15 significant digits keep 0.1 as "0.1", without the tail of its binary form.
            edit->setText(QString::number(variable, 'g', 15));
            return true;
        }
        if (ReadPlainNumber(edit->text(), variable)) return true;
        ::Operator().MessageBox({StdStr(61713), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    if (!save) {
        field->value = variable;
        DisplayField(id);
        return true;
    }
    // An untouched field is not read back, because its text is rounded: a stored 0.123456 shown as
    // "0.1235" still saves as 0.123456.
    if (field->changed || field->invalid) {
        const int status = ReadField(id);
        field = Find(id);
        field->changed = false;
        if (status != 0) {
            // The dialog stays open: a value the operator did not mean is never taken.
            Report(id, status);
            if (field->edit) {
                field->edit->setFocus();
                field->edit->selectAll();
            }
            return false;
        }
        if (reformat) DisplayField(id);
    }
    variable = field->value;
    return true;
}

void CSmartEditSite::ExpandAxisLabels(std::initializer_list<int> ids, bool feedUnits)
{
    QList<QWidget*> controls;
    for (int id : ids)
        if (QWidget* control = Control(id)) controls.append(control);
    ExpandAxisLabels(controls, feedUnits);
}

// Expands labels written as a point, an axis digit 0 to 3 and a code: ".0l" becomes "&X:" when the
// first axis has the letter X, and ".2.Depth" becomes "Depth". Other texts are left alone.
void CSmartEditSite::ExpandAxisLabels(const QList<QWidget*>& controls, bool feedUnits)
{
    const int axes = context_ ? context_->axisCount : 3;
    const bool metric = Metric();
    for (QWidget* control : controls) {
        if (!control) continue;
        const QString text = TextOf(control);
        if (text.size() < 3 || text[0] != '.' || text[1] < '0' || text[1] > '3') continue;
        const int axis = text[1].digitValue();
        // With three axes a label starting with ".3" is hidden, so one dialog layout serves
        // machines with fewer axes.
        if (axis >= axes) {
            control->hide();
            continue;
        }
        // Axis 3 has a feed unit of its own, the same on inch and metric machines.
        const auto feedUnit = [&] { return Str(axis == 3 ? 2159 : metric ? 2161 : 2160); };
        switch (text[2].toLatin1()) {
        case '.': SetTextOf(control, text.mid(3)); break;
        case 'l': {
            const char letter = context_ ? static_cast<char>(context_->axes[static_cast<std::size_t>(axis)].letter)
                                         : "XYZA"[axis];
            SetTextOf(control, QString("&%1:").arg(QChar(letter)));
            break;
        }
        case 'u': SetTextOf(control, feedUnits ? feedUnit() : Str(metric ? 8337 : 8336)); break;
        case 'f': SetTextOf(control, feedUnit()); break;
        default: break;
        }
    }
}

// The base limits are in stored units, so a length on a metric machine may reach 25400000 as
// shown.
double CSmartEditSite::GetMaxValue(int) const { return 1e6; }
double CSmartEditSite::GetMinValue(int) const { return -1e6; }
int CSmartEditSite::GetPrecision(int) const { return valuePrecision_; }

bool ReadPlainNumber(const QString& text, double& value)
{
    bool ok = false;
    const double x = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(x)) return false;
    value = x;
    return true;
}
