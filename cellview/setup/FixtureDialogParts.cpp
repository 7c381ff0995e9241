/*
 * Builds the widgets the fixture dialogs share and turns the outcome of checking and saving into
 * message boxes. Fields get their numeric id as object name and are handed back through the
 * caller's array, so the ids, the array order and the limits in StockGroupMax and StockGroupMin
 * have to agree. TwoColumnsOverOkCancel puts the frame together: it sets the dialog's layout and
 * places OkCancelRow under the two columns.
 */
#include "cellview/setup/FixtureDialogParts.h"

#include "core/base/IOperator.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <cstdlib>

QComboBox* FixtureTypeList(QWidget* parent, QBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    auto* list = new QComboBox(parent);
    list->setObjectName("1009");
    list->addItems({"Clamps", "Manual", "Dual axis", "Single axis"});
    auto* label = new QLabel("Select &Vise:", parent);
    // The buddy makes the label's Alt+V shortcut move the focus to the list.
    label->setBuddy(list);
    row->addWidget(label);
    row->addWidget(list, 1);
    layout->addLayout(row);
    return list;
}

QLineEdit* NumberField(QWidget* parent, int id, int width)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setMinimumWidth(width);
    return edit;
}

// strtod stops at the first character that does not fit: "12abc" gives 12 and an empty text 0. A
// caller that must tell a typed 0 from no number has to test the text itself.
double FieldNumber(const QString& text) { return std::strtod(text.toStdString().c_str(), nullptr); }

QLabel* UnitLabel(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    if (id) label->setObjectName(QString::number(id));
    return label;
}

QComboBox* SizeList(QWidget* parent, int id)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::number(id));
    list->addItems({"Small", "Medium", "Large"});
    return list;
}

QScrollBar* PlaceBar(QWidget* parent, int id, int low, int high)
{
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(QString::number(id));
    bar->setRange(low, high);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    bar->setTracking(true);
    bar->setMinimumWidth(160);
    return bar;
}

QGroupBox* CornerGroup(QWidget* parent, const QString& title, const QString& unit, QLineEdit* edits[3],
                       const int unitIds[2])
{
    auto* group = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(group);
    const char* labels[] = {"&X:", "&Y:", "&Angle:"};
    for (int i = 0; i < 3; ++i) {
        edits[i] = NumberField(group, 1451 + i);
        auto* label = new QLabel(labels[i], group);
        label->setBuddy(edits[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(edits[i], i, 1);
        // unitIds has two entries, so the angle row must not read it; its id 0 leaves the fixed
        // "deg" label unnamed.
        grid->addWidget(UnitLabel(group, i < 2 ? unitIds[i] : 0, i < 2 ? unit : "deg"), i, 2);
    }
    return group;
}

QGroupBox* StockGroup(QWidget* parent, const QString& unit, QLineEdit* edits[4])
{
    auto* group = new QGroupBox(QString("Stock Dimensions (%1):").arg(unit), parent);
    group->setObjectName("1488");
    auto* grid = new QGridLayout(group);
    // H and S are the router's clamp shift and the step clamps' size, which stand beside this group.
    const char* labels[] = {"&Length:", "&Width:", "H&eight:", "Spa&cer:"};
    for (int i = 0; i < 4; ++i) {
        // Gives ids 1484 to 1487 in the order of the labels, the same ids the limit functions
        // switch on.
        edits[i] = NumberField(group, 1484 + i);
        auto* label = new QLabel(labels[i], group);
        label->setBuddy(edits[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(edits[i], i, 1);
    }
    return group;
}

void PlaceOverProgram(QWidget* dialog)
{
    QWidget* parent = dialog->parentWidget();
    if (QWidget* main = parent ? parent->window() : nullptr) {
        const QRect over = main->frameGeometry();
        // Half the spare width goes on the left: a window at 100, 1200 wide, puts a 600 wide
        // dialog at 400. A dialog wider than the window hangs over about evenly on both sides.
        dialog->move(over.left() + (over.width() - dialog->frameGeometry().width()) / 2, over.top() + 30);
    }
}

void TwoColumnsOverOkCancel(QWidget* dialog, QLayout* left, QLayout* right, std::function<void()> onOk)
{
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    // Becomes the dialog's own layout, so the dialog must not have one yet. The stretch below
    // gives spare height to the columns, not to the button row.
    auto* all = new QVBoxLayout(dialog);
    all->addLayout(columns, 1);
    all->addLayout(OkCancelRow(dialog, std::move(onOk)));
}

QHBoxLayout* OkCancelRow(QWidget* dialog, std::function<void()> onOk)
{
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton("OK", dialog);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", dialog);
    cancel->setObjectName("2");
    // The same pictures as the OK and Cancel of the program's other dialogs, where the style gives them.
    if (dialog->style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, dialog)) {
        ok->setIcon(dialog->style()->standardIcon(QStyle::SP_DialogOkButton, nullptr, dialog));
        cancel->setIcon(dialog->style()->standardIcon(QStyle::SP_DialogCancelButton, nullptr, dialog));
    }
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    // OK does not close the dialog by itself: that is left to onOk, which must hold a callable.
    // With the dialog as context, the connection ends when the dialog is destroyed.
    QObject::connect(ok, &QPushButton::clicked, dialog, [onOk = std::move(onOk)] { onOk(); });
    // Cancel is connected only for a QDialog, as a plain widget has no reject slot.
    if (auto* d = qobject_cast<QDialog*>(dialog)) QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return row;
}

std::string SettingsNotWritten(const std::filesystem::path& file)
{
    return "The settings could not be written to " + file.string() + ".";
}

QString PartRangeNote(const clampsetup::PartRange& range, const std::function<QString(double)>& shown, const QString& unit)
{
    if (range.XEmpty() || range.YEmpty())
        return "The stock does not fit on the table at this angle: make it smaller or turn it.";
    // The arguments go in together, so a % inside one of them is not taken for a marker; the unit
    // fills both %5.
    return QString("X from %1 to %2 %5, Y from %3 to %4 %5")
        .arg(shown(range.xMin), shown(range.xMax), shown(range.yMin), shown(range.yMax), unit);
}

std::optional<double> StockGroupMax(int id, const ProfileVector& stockMax, const ProfileVector& spacerMax)
{
    switch (id) {
    case 1484: return stockMax[0];
    case 1485: return stockMax[1];
    case 1486: return stockMax[2];
    // The group has a field for the spacer's height alone, which is the third component.
    case 1487: return spacerMax[2];
    default: return std::nullopt;
    }
}

std::optional<double> StockGroupMin(int id)
{
    switch (id) {
    case 1484:
    case 1485:
    case 1486: return 0.01;
    case 1487: return 0.0;
    default: return std::nullopt;
    }
}

bool ClampCheckAccepted(const clampsetup::CheckResult& check)
{
    if (check.passed) return true;
    if (!check.vacuumQuestion) {
        Operator().MessageBox({check.message, "", MsgButtons::Ok, MsgIcon::Warning, 0});
        return false;
    }
    // An answer other than Yes counts as a refusal.
    return Operator().MessageBox({check.message, "", MsgButtons::YesNo, MsgIcon::Question, 0}) == AnswerYes;
}

bool SettingsWrittenOrReported(bool written, const std::filesystem::path& file)
{
    if (!written) Operator().MessageBox({SettingsNotWritten(file), "", MsgButtons::Ok, MsgIcon::Error, 0});
    // Handed back unchanged, so the caller can use the call itself as a condition.
    return written;
}
