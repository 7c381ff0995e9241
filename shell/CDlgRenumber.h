#pragma once
// CDlgRenumber: "Renumber / Format Program", the options of a renumbering. Start and increment can be
// edited only while the N words are renumbered.
//
// RenumberDocument: the Renumber command of a program window: options asked, the editor's text read
// through the engine's program text, rewritten into "TEMP.000" of the data folder and loaded back when
// anything changed.

#include <QDialog>
#include <functional>

#include "shell/Renumber.h"

class QButtonGroup;
class QCheckBox;
class QSpinBox;
class CNCDoc;

class CDlgRenumber final : public QDialog {
    Q_OBJECT
public:
    explicit CDlgRenumber(const RenumberOptions& options, QWidget* parent = nullptr);
    RenumberOptions Options() const;

private:
    QButtonGroup* nMode_;
    QButtonGroup* blankMode_;
    QSpinBox* start_;
    QSpinBox* increment_;
    QCheckBox* strip_;
};

// True when the options were confirmed (whatever the renumbering then did). ask replaces the dialog.
bool RenumberDocument(CNCDoc* document, const std::function<bool(RenumberOptions&)>& ask);
