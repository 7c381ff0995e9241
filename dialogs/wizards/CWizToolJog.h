#pragma once
// CWizToolJog: a wizard page on which the operator jogs the machine. While it is the active page the main
// window's jog bar floats beside the wizard (shown when it was hidden, floated when it was docked), the
// wizard moving left when both would not fit on the screen (on the lathes the two always stand at the desktop's
// right edge); 50 ms after the page shows, the main window is
// activated and keyboard jogging turned on ("Activate Jog"). Leaving the page (Next, Back, Cancel, the close box)
// puts the bar back as it was and ends the keyboard jogging the page turned on: left on, it would keep the
// wizard's own tool change from running. Jogging that was on before the page stays as it was.
// A page on which the tool is touched onto the work turns the jog pad's surface touch on while it is up
// (CDlgJog): a jog that meets the work in the 3D cell stops there without an impact message.

#include <QRect>

#include "dialogs/wizards/CWizardSheet.h"

class CDlgJog;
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

protected:
    // The operator touches the tool onto the work on this page.
    void SetTouchesTheWork(bool on) { touchesTheWork_ = on; }

private:
    CDlgJog* Pad() const;
    void PlaceBar();
    void Restore();

    CMainFrame* frame_;
    QTimer* activate_;
    bool wasHidden_ = false;
    bool wasDocked_ = false;
    bool restorePlacement_ = false;
    // Keyboard jogging was on already when the page became active.
    bool jogWasOn_ = false;
    bool touchesTheWork_ = false;
    QRect placement_;
};
