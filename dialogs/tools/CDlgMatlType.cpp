/*
 * Edits a private copy of the library's tool materials and hands the whole list back only on OK.
 * Row n of the list widget and entry n of the vector are kept as the same material, and one index
 * names the entry whose values stand in the fields. Before another row is shown, a material is
 * added or OK is taken, the fields are read back into that entry, and a failed check stops the
 * step. Code that moves the selection itself raises a flag first, so that the list's signal does
 * not store or load a second time.
 */
#include "dialogs/tools/CDlgMatlType.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cctype>
#include <strings.h>

#include "core/base/IOperator.h"

namespace {

// Letter case is ignored, so "Carbide" and "CARBIDE" count as one name.
bool SameName(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// `except` is the index of the entry being renamed, which must not collide with itself; the
// default -1 matches no index, so the whole list is compared.
bool Taken(const std::string& name, const std::vector<ToolMaterial>& materials, int except = -1)
{
    for (int i = 0; i < static_cast<int>(materials.size()); ++i)
        if (i != except && SameName(materials[static_cast<std::size_t>(i)].name, name)) return true;
    return false;
}

}  // namespace

CDlgMatlType::CDlgMatlType(CToolLibrary& library, QWidget* parent) : CDlgBase(197, parent), library_(library)
{
    setObjectName("197");
    setWindowTitle("Tool Material Types");
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* listLabel = new QLabel("Ma&terials:", this);
    list_ = new QListWidget(this);
    list_->setObjectName("1250");
    listLabel->setBuddy(list_);
    left->addWidget(listLabel);
    left->addWidget(list_, 1);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* grid = new QGridLayout;
    auto* nameLabel = new QLabel("&Name:", this);
    name_ = new QLineEdit(this);
    name_->setObjectName("1251");
    nameLabel->setBuddy(name_);
    auto* multiplierLabel = new QLabel("&Multiplier:", this);
    multiplierEdit_ = new QLineEdit(this);
    multiplierEdit_->setObjectName(QString::number(kMultiplier));
    multiplierLabel->setBuddy(multiplierEdit_);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(multiplierLabel, 1, 0);
    grid->addWidget(multiplierEdit_, 1, 1);
    right->addLayout(grid);
    auto* kind = new QGroupBox("Class", this);
    auto* kindRow = new QHBoxLayout(kind);
    hss_ = new QRadioButton("&HSS", kind);
    hss_->setObjectName("1252");
    carbide_ = new QRadioButton("Car&bide", kind);
    carbide_->setObjectName("1253");
    kindRow->addWidget(hss_);
    kindRow->addWidget(carbide_);
    right->addWidget(kind);
    auto* edits = new QHBoxLayout;
    add_ = new QPushButton("&Add", this);
    add_->setObjectName("1255");
    delete_ = new QPushButton("&Delete", this);
    delete_->setObjectName("1256");
    edits->addWidget(add_);
    edits->addWidget(delete_);
    right->addLayout(edits);
    right->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("1");
    auto* cancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("2");
    right->addWidget(buttons);
    layout->addLayout(right);
    // A focused auto-default button takes Enter for itself, so after a click on Add or Delete the
    // key would add or delete again instead of pressing OK.
    for (QPushButton* b : {add_, delete_}) b->setAutoDefault(false);

    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgMatlType::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, &CDlgMatlType::OnAdd);
    connect(delete_, &QPushButton::clicked, this, &CDlgMatlType::OnDelete);
    connect(list_, &QListWidget::currentRowChanged, this, &CDlgMatlType::OnSelectionChange);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        name_->setFocus();
        name_->selectAll();
    });

    // Both are filled in the library's order, which makes row and index equal from the start.
    for (int i = 0; i < library.MaterialCount(); ++i) {
        materials_.push_back(library.GetMaterial(i));
        list_->addItem(QString::fromStdString(materials_.back().name));
    }
}

void CDlgMatlType::OnInitDialog()
{
    AddField(kMultiplier, multiplierEdit_, kExpression, multiplier_);
    // With the flag up the row change does not reach Load through the signal, so Load is called
    // once by hand; -1 stands for an empty list.
    changingSelection_ = true;
    list_->setCurrentRow(materials_.empty() ? -1 : 0);
    changingSelection_ = false;
    Load(materials_.empty() ? -1 : 0);
    UpdateButtons();
}

// Makes `index` the entry that ReadBack stores into and shows its values. It stores nothing
// itself, so edits worth keeping must be read back before the call. An index outside the list
// shows a default ToolMaterial.
void CDlgMatlType::Load(int index)
{
    current_ = index;
    const bool have = index >= 0 && index < static_cast<int>(materials_.size());
    const ToolMaterial material = have ? materials_[static_cast<std::size_t>(index)] : ToolMaterial{};
    name_->setText(QString::fromStdString(material.name));
    (material.category == 1 ? carbide_ : hss_)->setChecked(true);
    multiplier_ = material.factor;
    DDX_SmartEdit(false, kMultiplier, multiplier_);
}

// Both checks run before the entry is changed, so on false the entry and its list line are as they
// were. With no entry chosen there is nothing to store, and true lets the caller go on.
bool CDlgMatlType::ReadBack()
{
    if (current_ < 0 || current_ >= static_cast<int>(materials_.size())) return true;
    if (!DDX_SmartEdit(true, kMultiplier, multiplier_)) return false;
    ToolMaterial& material = materials_[static_cast<std::size_t>(current_)];
    std::string name = name_->text().toStdString();
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    // An unchanged name is not checked, and the entry itself is excepted: "steel" may become
    // "Steel", but not the name of another entry.
    if (name != material.name && Taken(name, materials_, current_)) {
        ::Operator().MessageBox({"Error: The Tool Material Name '" + material.name +
                                     "' already exists.\nEach name must be unique.",
                                 {}, MsgButtons::Ok, MsgIcon::Error, 0});
        name_->setFocus();
        name_->selectAll();
        return false;
    }
    material.name = name;
    material.category = carbide_->isChecked() ? 1 : 0;
    material.factor = multiplier_;
    if (QListWidgetItem* line = list_->item(current_)) line->setText(QString::fromStdString(name));
    return true;
}

// Has to run after each change of the row count, since both limits depend on it.
void CDlgMatlType::UpdateButtons()
{
    add_->setEnabled(list_->count() < kMaxMaterials);
    delete_->setEnabled(list_->count() > 1);
}

void CDlgMatlType::OnSelectionChange()
{
    if (changingSelection_) return;
    const int wanted = list_->currentRow();
    if (wanted == current_) return;
    // The widget has already moved to the new row, so a refused store has to move it back to the
    // entry the fields still show.
    if (!ReadBack()) {
        changingSelection_ = true;
        list_->setCurrentRow(current_);
        changingSelection_ = false;
        return;
    }
    Load(wanted);
}

// Splits off the trailing digits and counts up from them. "T007" gives the stem "T" and 7, so "T8"
// is tried first, then "T9"; leading zeros are lost. A name of digits alone has an empty stem:
// "304" leads to "305".
std::string CDlgMatlType::UniqueName(const std::string& name, const std::vector<ToolMaterial>& taken)
{
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    const std::string stem = name.substr(0, digits);
    // A number too long for an integer counts from 0.
    long long n = 0;
    // Fifteen digits fit a long long with room to count on, so stoll cannot overflow here.
    if (digits < name.size() && name.size() - digits <= 15) n = std::stoll(name.substr(digits));
    std::string candidate;
    do {
        candidate = stem + std::to_string(++n);
    } while (Taken(candidate, taken));
    return candidate;
}

void CDlgMatlType::OnAdd()
{
    // Reading back first makes the copy start from what the fields show, not from the values last
    // stored.
    if (list_->count() >= kMaxMaterials || !ReadBack()) return;
    ToolMaterial copy = current_ >= 0 ? materials_[static_cast<std::size_t>(current_)] : ToolMaterial{};
    copy.name = UniqueName(copy.name, materials_);
    materials_.push_back(copy);
    changingSelection_ = true;
    list_->addItem(QString::fromStdString(copy.name));
    list_->setCurrentRow(list_->count() - 1);
    changingSelection_ = false;
    Load(list_->count() - 1);
    UpdateButtons();
    name_->setFocus();
    name_->selectAll();
}

void CDlgMatlType::OnDelete()
{
    if (list_->count() <= 1 || current_ < 0) return;
    MessageBoxRequest ask{"Are you sure you want to delete this material type?", {}, MsgButtons::YesNo,
                          MsgIcon::Question, 1};
    if (::Operator().MessageBox(ask) != AnswerYes) return;
    // The fields are not read back here: they belong to the entry that goes, and a bad value in
    // them must not block its deletion.
    const int at = current_;
    materials_.erase(materials_.begin() + at);
    changingSelection_ = true;
    // takeItem gives up ownership of the item, hence the delete.
    delete list_->takeItem(at);
    // The entry after the deleted one moves up into its place and is chosen. Behind the last there
    // is none: with rows 0 to 4, deleting row 4 chooses row 3.
    const int next = std::min(at, list_->count() - 1);
    list_->setCurrentRow(next);
    changingSelection_ = false;
    Load(next);
    UpdateButtons();
}

void CDlgMatlType::accept()
{
    if (!ReadBack()) return;
    library_.SetMaterials(materials_);
    QDialog::accept();
}
