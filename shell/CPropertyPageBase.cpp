/*
 * Gives a property page its dialog number, title and object name.
 */
#include "shell/CPropertyPageBase.h"

CPropertyPageBase::CPropertyPageBase(int dialogId, const QString& title, QWidget* parent)
    : QWidget(parent), dialogId_(dialogId), title_(title)
{
    setObjectName(title);
}
