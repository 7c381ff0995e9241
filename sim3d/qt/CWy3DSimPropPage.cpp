/*
 * Builds the whole dialog in its constructor: a head with logo, control name and version, a group
 * showing the layout name, and the buttons. The control is only read while the page is built and
 * no reference to it is kept, so a later change of its layout does not show in an open page.
 */
#include "sim3d/qt/CWy3DSimPropPage.h"

#include "sim3d/control/Wy3DSimCtrl.h"
#include "sim3d/qt/Wy3DSimWidget.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

namespace sim3d {

namespace {

QString pageText(std::string_view s)
{
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

CWy3DSimPropPage::CWy3DSimPropPage(const CWy3DSimCtrl& control, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(pageText(kPropPageCaption));
    // Widgets and layouts are handed to Qt parents, which delete them with the dialog; nothing
    // here needs a delete.
    auto* column = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap::fromImage(Wy3DSimWidget::logoImage()));
    head->addWidget(logo);
    auto* names = new QVBoxLayout;
    auto* name = new QLabel(pageText(kControlTypeName), this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    names->addWidget(name);
    names->addWidget(new QLabel(tr("Version %1").arg(pageText(kPropertyVersion)), this));
    names->addStretch();
    head->addLayout(names, 1);
    column->addLayout(head);

    auto* group = new QGroupBox(tr("Layout opened at start"), this);
    auto* form = new QFormLayout(group);
    auto* layout = new QLineEdit(QString::fromStdString(control.logo3D()), group);
    layout->setObjectName("logo3D");
    layout->setReadOnly(true);
    // Appears only while the layout name is empty.
    layout->setPlaceholderText(tr("None: the control waits for its container's layout"));
    layout->setMinimumWidth(320);
    form->addRow(tr("Logo3D:"), layout);
    auto* note = new QLabel(tr("A layout named here opens as a CIM simulation when the control is placed. "
                               "Its container sets it."),
                            group);
    note->setWordWrap(true);
    form->addRow(note);
    column->addWidget(group);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Ok and Cancel differ only in the dialog's result code; neither writes anything back to the
    // control.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

}  // namespace sim3d
