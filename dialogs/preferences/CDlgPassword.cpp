/*
 * Asks for the administrator's password and changes it, through two small modal dialogs. The
 * dialogs only collect text; the two free functions at the end run them, compare the entries
 * against the profile and report failures by message box. Nothing is stored until the current
 * password has matched and both new entries agree.
 */
#include "dialogs/preferences/CDlgPassword.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/IOperator.h"
#include "core/machine/AdminPassword.h"
#include "dialogs/common/DialogButtons.h"
#include "shell/base/ShellStrings.h"

namespace {

// The control id becomes the object name, and the parent owns the edit. The width is a minimum of
// 24 wide letters, less than the longest password may need, so long entries scroll.
QLineEdit* MaskedEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(static_cast<int>(kMaxPasswordLength));
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(24, 'M')));
    return edit;
}

void CentreOnParent(QDialog* dialog)
{
    if (QWidget* parent = dialog->parentWidget()) {
        // A dialog is a top-level window placed in screen coordinates, hence the mapping. One of
        // 400 by 200 moves its corner 200 left of and 100 above the parent's centre; without a
        // parent it stays where it was put.
        const QPoint centre = parent->mapToGlobal(parent->rect().center());
        dialog->move(centre - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
}

void Warn(std::uint32_t id)
{
    ::Operator().MessageBox({StdStr(id), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
}

}  // namespace

CDlgEnterPassword::CDlgEnterPassword(QWidget* parent) : QDialog(parent), password_(MaskedEdit(this, kPassword))
{
    setObjectName("193");
    setWindowTitle("Password");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* label = new QLabel("&Enter Password:", this);
    label->setBuddy(password_);
    form->addRow(label, password_);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this));
}

QString CDlgEnterPassword::Password() const
{
    return password_->text();
}

void CDlgEnterPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centring waits for the show event because the layout has settled the dialog's size by then;
    // in the constructor width and height would still be provisional.
    CentreOnParent(this);
    password_->setFocus();
}

CDlgSetPassword::CDlgSetPassword(QWidget* parent)
    : QDialog(parent), current_(MaskedEdit(this, kCurrent)), new_(MaskedEdit(this, kNew)), verify_(MaskedEdit(this, kVerify))
{
    setObjectName("194");
    setWindowTitle("Set Password");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const struct {
        const char* text;
        QLineEdit* edit;
    } rows[] = {{"Current &Password:", current_}, {"&New Password:", new_}, {"&Verify Password:", verify_}};
    for (const auto& row : rows) {
        auto* label = new QLabel(row.text, this);
        label->setBuddy(row.edit);
        form->addRow(label, row.edit);
    }
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this));
}

QString CDlgSetPassword::Current() const
{
    return current_->text();
}

QString CDlgSetPassword::New() const
{
    return new_->text();
}

QString CDlgSetPassword::Verify() const
{
    return verify_->text();
}

void CDlgSetPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnParent(this);
    current_->setFocus();
}

int CheckAdminPassword(AppProfile& profile, QWidget* parent)
{
    CDlgEnterPassword dialog(parent);
    // Cancel gives 0 without a warning, unlike a wrong password.
    if (dialog.exec() != QDialog::Accepted) return 0;
    if (AdminPasswordMatches(profile, dialog.Password().toStdString())) return 1;
    Warn(2151);
    return 0;
}

int SetAdminPassword(AppProfile& profile, QWidget* parent)
{
    CDlgSetPassword dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return 0;
    // The current password is tested before the new entries are compared, so when both are wrong
    // only string 2108 appears.
    if (!AdminPasswordMatches(profile, dialog.Current().toStdString())) {
        Warn(2108);
        return 0;
    }
    if (dialog.New() != dialog.Verify()) {
        Warn(2109);
        return 0;
    }
    // A failed store also gives 0, but with no message from here.
    return StoreAdminPassword(profile, dialog.New().toStdString()) ? 1 : 0;
}
