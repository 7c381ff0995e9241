#pragma once
// CDlgRenumber: "Renumber / Format Program", the options of a renumbering. Start and increment can be
// edited only while the N words are renumbered.

#include <QDialog>
#include <functional>

#include "shell/editor/Renumber.h"

class QButtonGroup;
class QCheckBox;
class QSpinBox;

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
