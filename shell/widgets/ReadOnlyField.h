#pragma once
// An edit field that shows a value but takes no typing, and looks it: the dialog face behind the text, as a
// read-only field of the system has, instead of the white of one that can be edited; the text can still be selected
// and copied. The tip says where the value is set.
//
//   ShowAsReadOnly(edit, "Set with Stock && Vise in the Setup menu.");

#include <QString>

class QLineEdit;

void ShowAsReadOnly(QLineEdit* edit, const QString& whereSet = {});
