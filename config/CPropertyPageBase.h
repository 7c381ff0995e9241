#pragma once
// CPropertyPageBase: one page of Tunedeck's sheet, with Tunedeck's numeric edit-field support.
// The sheet asks the page before it leaves it (OnKillActive: false keeps it shown), tells it when it is
// shown (OnSetActive), and on OK asks every page to take its values (OnOK: false keeps the sheet open).

#include <QString>
#include <QWidget>

#include "config/CSmartEditSite.h"

namespace tunedeck {

class CPropertyPageBase : public QWidget, public CSmartEditSite {
    Q_OBJECT
public:
    CPropertyPageBase(int dialogId, const QString& title, QWidget* parent = nullptr);

    int DialogId() const { return dialogId_; }
    const QString& Title() const { return title_; }

    virtual void OnSetActive() {}
    // Default: every edit field reads and checks.
    virtual bool OnKillActive() { return ValidateAll(); }
    // Default: the same check; pages take their values here.
    virtual bool OnOK() { return ValidateAll(); }

private:
    int dialogId_;
    QString title_;
};

}  // namespace tunedeck
