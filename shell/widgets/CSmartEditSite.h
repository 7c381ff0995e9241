#pragma once
// CSmartEditSite: the numeric edit fields of the control programs' dialogs and property pages. A dialog
// registers each numeric field with its flags and value; from then on the site shows the value with the
// configured decimals (trailing zeros dropped), in millimetres on a metric machine for a length and in
// degrees for a rotary value; when the operator leaves a changed field it reads it back (an expression
// where the field takes one, else the leading number; an empty field keeps its value) and holds it within
// the limits the dialog gives, without a message; and it exchanges the value with the dialog's variable.
// An entry that is no valid expression is reported when the field is left, and it keeps the dialog from
// taking its data (OK stays open) until it is corrected. A field registered with kRefuseOutOfRange treats
// a value beyond its limits the same way: "Please enter a number between %1 and %2." (the limits as the
// field shows values), the typed text kept, no value taken. Each such message names the field by its label.
//
//   InitSite(this);                                        // CDlgBase and CPropertyPageBase do this
//   AddField(kDepthId, depthEdit, kExpression | kLength, depth_);
//   bool DoDataExchange(bool save) override { return DDX_SmartEdit(save, kDepthId, depth_); }
//
// A control is found by its id through its objectName (the id's decimal text) where no widget is given.
// Values are kept in inches for lengths and in machine units for rotary values; the precisions are
// "Defaults"/"ValueDispPrec" (4) and "AngleDispPrec" (2) of the program INI.

#include <QList>
#include <QPointer>
#include <QString>
#include <initializer_list>
#include <map>

class AppProfile;
class QLineEdit;
class QObject;
class QWidget;
struct MachineContext;

class CSmartEditSite {
public:
    enum FieldFlags : int { kExpression = 0x1, kAngle = 0x2, kLength = 0x8, kRefuseOutOfRange = 0x100 };
    // ReadField's status for a value beyond the limits of a kRefuseOutOfRange field (no expression status).
    static constexpr int kOutOfRange = 1000;
    // The notifications a field gives its site, as numbered for the edit control.
    enum Notification : int { kKillFocus = 0x200, kEditChange = 0x300 };

    struct SmartField {
        int id = 0;
        int flags = 0;
        bool changed = false;   // set by every change of the text, cleared when checked or shown
        bool invalid = false;   // the text last read was no valid entry (OK refuses until it is mended)
        double value = 0;       // inches for lengths, machine units for rotary values
        QPointer<QLineEdit> edit;
    };

    CSmartEditSite();
    virtual ~CSmartEditSite();
    CSmartEditSite(const CSmartEditSite&) = delete;
    CSmartEditSite& operator=(const CSmartEditSite&) = delete;

    // Binds the site to its dialog, the machine (units, "DPI", axes) and the settings the precisions come
    // from; null takes the application's. Then LoadPrecisions(false).
    void InitSite(QWidget* owner, MachineContext* context = nullptr, const AppProfile* profile = nullptr);
    // Registers a field (an earlier one under the id is replaced) and shows its value. The first form
    // takes the owner's control named by the id; false when there is none.
    bool AddField(int id, int flags, double value);
    bool AddField(int id, QLineEdit* edit, int flags, double value);
    // Reads the two precisions again and shows every field; nothing with skip.
    void LoadPrecisions(bool skip);
    void DisplayField(int id);
    void DisplayAllFields();
    // Reads the field's text into its value: 0, or the expression's status or kOutOfRange (the value then
    // stays).
    int ReadField(int id);
    // The first look at a field's notification (change or leaving). Always 0.
    int OnEditNotify(int id, int notification);
    // Load: the field shows the variable. Save: a changed field is read first; false, with the error shown
    // and the field selected, while it holds no valid entry; else the variable takes the value. An id that
    // is not registered exchanges the owner's control of that id as a plain number.
    bool DDX_SmartEdit(bool save, int id, double& variable);
    // Labels whose text starts with "." and an axis digit: ".0l" "&X:", ".1u" the length unit, ".2f" the
    // feed unit, ".3." the rest of the text; a label of an axis the machine lacks is hidden.
    void ExpandAxisLabels(std::initializer_list<int> ids, bool feedUnits);
    void ExpandAxisLabels(const QList<QWidget*>& controls, bool feedUnits);

    // The limits and decimals of a field; dialogs give each field its own.
    virtual double GetMaxValue(int id) const;
    virtual double GetMinValue(int id) const;
    virtual int GetPrecision(int id) const;

    // x in fixed-point with the decimals, trailing zeros and a bare point removed ("-0" shows as "0").
    static QString FormatNumber(double x, int decimals);
    // The leading decimal number of a text (blanks skipped); 0 when there is none.
    static double LeadingNumber(const QString& text);

    const SmartField* Field(int id) const;
    // The text that names a field for the operator (its buddy label, else the label on its left on its line,
    // without the accelerator and the colon); empty when none names it.
    QString FieldLabel(int id) const;
    double Value(int id) const;
    int ValuePrecision() const { return valuePrecision_; }
    int AnglePrecision() const { return anglePrecision_; }
    QWidget* Owner() const { return owner_; }
    // The owner's control of the id (its objectName is the id); null when there is none.
    QWidget* Control(int id) const;

    // A field is shown again in its own format after a valid entry.
    bool reformat = true;

private:
    SmartField* Find(int id);
    bool Metric() const;
    void Report(int id, int status);
    void Watch(SmartField& field);

    class FieldWatch;
    QPointer<QWidget> owner_;
    MachineContext* context_ = nullptr;
    const AppProfile* profile_ = nullptr;
    int valuePrecision_ = 4;
    int anglePrecision_ = 2;
    std::map<int, SmartField> fields_;
    FieldWatch* watch_ = nullptr;
    bool reporting_ = false;  // an error box is up: the focus it takes is no leaving of the field
};

// The plain number of an edit control, as the dialog framework exchanges one; false when the text is no
// number (then the value is unchanged).
bool ReadPlainNumber(const QString& text, double& value);
