#pragma once
// CDlgBase: the base of the control programs' numeric dialogs. It carries the numeric edit-field support
// (CSmartEditSite, bound to the dialog at construction), which sees every change and leaving of a
// registered field before the dialog's own handlers: a dialog registers its fields before it connects
// handlers of its own. The data exchange runs when the dialog first shows (load) and on OK (save); a
// field that holds no valid entry keeps the dialog open.
//
//   class CDlgGoto : public CDlgBase {
//       bool DoDataExchange(bool save) override { return DDX_SmartEdit(save, 1108, target_); }
//   };

#include <QDialog>

#include "shell/widgets/CSmartEditSite.h"

class CDlgBase : public QDialog, public CSmartEditSite {
    Q_OBJECT
public:
    explicit CDlgBase(int templateId, QWidget* parent = nullptr);
    ~CDlgBase() override;

    int TemplateId() const { return templateId_; }
    // Load (the dialog's variables into its controls) or save (the controls into the variables); false
    // when a control holds no valid entry. Calls DoDataExchange.
    bool UpdateData(bool save);
    // OK: the data are taken first; the dialog closes only when they were.
    void accept() override;

protected:
    // The exchange of the dialog's variables with its controls (DDX_SmartEdit and the like).
    virtual bool DoDataExchange(bool save);
    // The first showing: the variables go into the controls.
    virtual void OnInitDialog();
    void showEvent(QShowEvent* event) override;

private:
    int templateId_;
    bool initialised_ = false;
};
