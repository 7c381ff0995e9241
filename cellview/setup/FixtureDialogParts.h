#pragma once
// The parts the stock-and-clamps and the stock-and-vise dialogs share: the fixture type list, the stock group
// with its four length fields, the OK and Cancel row, the note of where the stock may stand and the note when the
// settings cannot be written.
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "cellview/setup/ClampSetupScene.h"
#include "core/base/ProfileRoutines.h"

class QBoxLayout;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollBar;
class QWidget;

// "Clamps", "Manual", "Dual axis", "Single axis" (list 1009, index = the type) with its label, added to the layout.
QComboBox* FixtureTypeList(QWidget* parent, QBoxLayout* layout);
// "Stock Dimensions (<unit>):" (1488) with length 1484, width 1485, height 1486 and spacer 1487.
QGroupBox* StockGroup(QWidget* parent, const QString& unit, QLineEdit* edits[4]);
// A number field (object name `id`) wide enough for its values.
QLineEdit* NumberField(QWidget* parent, int id, int width = 70);
// A field's text as a number, as the C library reads it (0 where no number begins).
double FieldNumber(const QString& text);
// A unit's label, named `id` when the unit changes with the display unit (0: a fixed unit).
QLabel* UnitLabel(QWidget* parent, int id, const QString& text);
// "Small", "Medium", "Large" (list `id`, index = the size).
QComboBox* SizeList(QWidget* parent, int id);
// A horizontal bar from `low` to `high` moving one by one, ten by a page, that reports while it is dragged.
QScrollBar* PlaceBar(QWidget* parent, int id, int low, int high);
// The part's corner and turn: a group `title` with "X:" 1451, "Y:" 1452 in `unit` (labels named by `unitIds`)
// and "Angle:" 1453 in degrees, in a grid whose fourth row is free for a note.
QGroupBox* CornerGroup(QWidget* parent, const QString& title, const QString& unit, QLineEdit* edits[3],
                       const int unitIds[2]);
// The limits of the stock group's fields: the largest stock and spacer the settings allow, at least 0.01 for the
// stock and 0 for the spacer. Nothing for a field outside the group.
std::optional<double> StockGroupMax(int id, const ProfileVector& stockMax, const ProfileVector& spacerMax);
std::optional<double> StockGroupMin(int id);
// The fixture dialogs' place: centred over the program's window, near its top, so that the preview is not hidden
// behind the window.
void PlaceOverProgram(QWidget* dialog);
// OK (calls onOk) and Cancel (rejects the dialog), to the right.
QHBoxLayout* OkCancelRow(QWidget* dialog, std::function<void()> onOk);
// The fixture dialogs' frame: the settings column on the left, the preview column (which takes the spare width) on
// the right, and the OK/Cancel row under both.
void TwoColumnsOverOkCancel(QWidget* dialog, QLayout* left, QLayout* right, std::function<void()> onOk);
std::string SettingsNotWritten(const std::filesystem::path& file);
// Whether a fixture dialog may close after its clamp check: the check passed, or its vacuum question was answered
// Yes; any other failure is shown as a warning and keeps the dialog open.
bool ClampCheckAccepted(const clampsetup::CheckResult& check);
// True when the settings were written; otherwise tells the user that `file` could not be written.
bool SettingsWrittenOrReported(bool written, const std::filesystem::path& file);
// What the stock's corner fields take for the stock as it stands ("X from .. to .., Y from .. to .."), each end
// shown by `shown` in `unit`; when either range is empty, that the stock does not fit at its angle.
QString PartRangeNote(const clampsetup::PartRange& range, const std::function<QString(double)>& shown, const QString& unit);
