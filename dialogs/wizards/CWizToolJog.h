#pragma once
// CWizToolJog: a wizard page on which the operator jogs the machine. While it is the active page the main
// window's jog bar floats beside the wizard (shown when it was hidden, floated when it was docked), the
// wizard moving left when both would not fit on the screen (on the lathes the two always stand at the desktop's
// right edge); 50 ms after the page shows, the main window is
// activated and keyboard jogging turned on ("Activate Jog"). Leaving the page puts the bar back as it was.

#include <QRect>

#include "dialogs/wizards/CWizardSheet.h"

class CMainFrame;
class QTimer;

class CWizToolJog : public CWizardPage {
    Q_OBJECT
public:
    CWizToolJog(CWizardSheet* sheet, int templateId, const QString& caption, CMainFrame* frame);
    ~CWizToolJog() override;

    void OnSetActive() override;
    void OnKillActive() override;
    bool BarWasHidden() const { return wasHidden_; }
    bool BarWasDocked() const { return wasDocked_; }

private:
    void PlaceBar();
    void Restore();

    CMainFrame* frame_;
    QTimer* activate_;
    bool wasHidden_ = false;
    bool wasDocked_ = false;
    bool restorePlacement_ = false;
    QRect placement_;
};
