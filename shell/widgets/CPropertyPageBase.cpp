/*
 * Binds the edit-field support to the page at construction; the base exchange has no data and
 * succeeds.
 */
#include "shell/widgets/CPropertyPageBase.h"

CPropertyPageBase::CPropertyPageBase(int templateId, const QString& caption, QWidget* parent)
    : QWidget(parent), templateId_(templateId), caption_(caption)
{
    setObjectName(caption);
    InitSite(this);
}

CPropertyPageBase::~CPropertyPageBase() = default;

bool CPropertyPageBase::DoDataExchange(bool)
{
    return true;
}
