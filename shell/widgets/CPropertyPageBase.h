#pragma once
// CPropertyPageBase: one page of a property sheet of the control programs, with the numeric edit-field
// support of the dialogs (CSmartEditSite, bound to the page). The sheet tells the page when it shows
// (OnSetActive), asks it before it leaves it (OnKillActive: false keeps it shown) and on OK (OnOK: false
// keeps the sheet open); both take the page's data, so a field without a valid entry holds the sheet.

#include <QString>
#include <QWidget>

#include "shell/widgets/CSmartEditSite.h"

class CPropertyPageBase : public QWidget, public CSmartEditSite {
    Q_OBJECT
public:
    CPropertyPageBase(int templateId, const QString& caption, QWidget* parent = nullptr);
    ~CPropertyPageBase() override;

    int TemplateId() const { return templateId_; }
    const QString& Caption() const { return caption_; }
    bool UpdateData(bool save) { return DoDataExchange(save); }

    virtual void OnSetActive() {}
    virtual bool OnKillActive() { return UpdateData(true); }
    virtual bool OnOK() { return UpdateData(true); }

protected:
    virtual bool DoDataExchange(bool save);

private:
    int templateId_;
    QString caption_;
};
