/*
 * Stores a page's dialog id and title; the title doubles as object name.
 */
#include "config/CPropertyPageBase.h"

namespace tunedeck {

CPropertyPageBase::CPropertyPageBase(int dialogId, const QString& title, QWidget* parent)
    : QWidget(parent), dialogId_(dialogId), title_(title)
{
    setObjectName(title);
}

}  // namespace tunedeck
