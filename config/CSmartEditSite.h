#pragma once
// tunedeck::CSmartEditSite: Tunedeck's numeric edit fields, an older form of the control programs' own
// (shell/widgets/CSmartEditSite.h). A field is registered with its flags and first value; the site shows it
// with the display precision, reads it back (evaluating an expression where the field accepts one),
// checks it against its range when it loses focus and on save, and shows the failure in a message box
// while the dialog stays open.
//
// Lengths are kept in inches and shown in the site's units: in millimetres × 25.4 with one decimal
// fewer. The units are the site's own (SetMetric), set by whoever owns the choice.
//
//   site.AddField(kFeedId, feedEdit, CSmartEditSite::kExpression | CSmartEditSite::kLength, 10.0);
//   double feed = 0;
//   if (!site.DDX_SmartEdit(true, kFeedId, feed)) return false;   // stays open, message shown

#include <QObject>
#include <QPointer>
#include <map>

class QLineEdit;

namespace tunedeck {

class CSmartEditSite {
public:
    enum Flags : int { kPlain = 0, kExpression = 1, kAngle = 2, kLength = 8 };

    CSmartEditSite();
    virtual ~CSmartEditSite();
    CSmartEditSite(const CSmartEditSite&) = delete;
    CSmartEditSite& operator=(const CSmartEditSite&) = delete;

    void AddField(int id, QLineEdit* edit, int flags, double initial);
    bool HasField(int id) const { return fields_.count(id) != 0; }

    // Units and precision apply to what is shown next; ShowAll() shows every field again.
    void SetMetric(bool metric);
    bool Metric() const { return metric_; }
    void SetPrecision(int decimals);
    int Precision() const { return precision_; }
    void ShowAll();

    // Save: reads and checks the field into value (false, message shown, focus on the field, value
    // untouched when it fails). Load: keeps value and shows it.
    bool DDX_SmartEdit(bool save, int id, double& value);
    // The last value read or set, in stored units.
    double Value(int id) const;
    void SetValue(int id, double value);
    // The field's text differs from what was last shown or read.
    bool IsChanged(int id) const;
    // Reads and checks every field; false at the first failure.
    bool ValidateAll();

    // The allowed range of a field, in stored units.
    virtual double GetMinValue(int id) const;
    virtual double GetMaxValue(int id) const;

    // The text a value is shown with in the field.
    QString FormatValue(int id, double value) const;

private:
    struct Field {
        QPointer<QLineEdit> edit;
        int flags = 0;
        double value = 0;
        QString shown;
    };
    bool Validate(int id, Field& field);
    bool Parse(const Field& field, const QString& text, double& value, QString& error) const;
    void Show(int id, Field& field, double value);
    void Fail(Field& field, const QString& error);

    class FocusWatch;
    std::map<int, Field> fields_;
    FocusWatch* watch_ = nullptr;
    bool metric_ = false;
    int precision_ = 4;
    bool failing_ = false;  // a failure's message box is up: the focus it takes is no new check
};

}  // namespace tunedeck
