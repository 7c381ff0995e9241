/*
 * Runs a dialog's data exchange at two moments, loading on the first show event and saving in
 * accept, both through UpdateData into the virtual DoDataExchange.
 */
#include "shell/widgets/CDlgBase.h"

CDlgBase::CDlgBase(int templateId, QWidget* parent) : QDialog(parent), templateId_(templateId)
{
    InitSite(this);
}

CDlgBase::~CDlgBase() = default;

bool CDlgBase::UpdateData(bool save)
{
    return DoDataExchange(save);
}

bool CDlgBase::DoDataExchange(bool)
{
    return true;
}

void CDlgBase::OnInitDialog()
{
    UpdateData(false);
}

void CDlgBase::showEvent(QShowEvent* event)
{
    if (!initialised_) {
        // Set before the call, so a show event raised inside it cannot load twice.
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CDlgBase::accept()
{
    if (UpdateData(true)) QDialog::accept();
}
