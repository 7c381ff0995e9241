#pragma once
// The name a dialog shows for an edit field: the text of the label whose buddy it is, else of the nearest label on
// its left on the same line, else the field's accessible name; without "&", the trailing colon and blanks. A
// message about a field's value adds it, so that a dialog of several fields says which one it means.
//
//   text += "\n\nField: " + FieldLabel(edit).toStdString();

#include <QString>

class QLineEdit;

QString FieldLabel(const QLineEdit* edit);
