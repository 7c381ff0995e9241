#pragma once
// CCNC3DFrame: the 3D window, a child window of the main frame. Its main view (right) shows the cell through the
// document's control; two extra views (left, one above the other) show it through cameras of their own. It
// carries the state of the "&3D Image" commands (click modes of the active view, workpiece shown, scene ready)
// and is only hidden when closed: its control and scene live until the program ends.
#include "sim3d/engine/SimConstants.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <functional>
#include <memory>

class CCNC3DDoc;
class CDlgJog;
class CCNC3DView;
class CCNC3DView2;
class CMainFrame;
class QToolBar;

class CCNC3DFrame final : public QMdiSubWindow {
    Q_OBJECT
public:
    CCNC3DFrame(std::unique_ptr<CCNC3DDoc> doc, CMainFrame* mainFrame);
    ~CCNC3DFrame() override;

    // Builds the splitters and views and makes the main view's control ("Fail to create 3D" when it cannot),
    // then opens the document ("Fail to init 3D").
    enum class Created { Ok, NoControl, NotOpened };
    Created Create();
    // The same in two steps: the window with its control (Ok or NoControl), then the document, which loads the
    // cell and builds its scene (false: "Fail to init 3D"). The window may be placed and shown in between.
    Created CreateWindow();
    bool OpenDocument();
    bool DocumentOpen() const { return documentOpen_; }

    CCNC3DDoc& Doc() { return *doc_; }
    CCNC3DView* MainView() const { return main_; }
    CCNC3DView2* ExtraView(int i) const { return extra_[i]; }

    // The view the click-mode commands act on (the one clicked last; the main view at first), as the window the
    // control knows it by.
    sim3d::WindowId ActiveViewWindow() const;
    void SetActiveView(int view);  // 0 main, 1 and 2 the extra views
    // Visible and not minimised: the 3D commands can be used.
    bool Usable() const;

    int ClickMode() const;
    // The mode set on the active view, or cleared when it is the one set.
    void ToggleClickMode(int mode);
    // A run starts: a pending "send tool" click is given up in every view.
    Q_INVOKABLE void CancelPendingClicks();

    bool WorkpieceShown() const { return workpieceShown_; }
    void ToggleWorkpiece();
    bool SceneReady() const { return sceneReady_; }

    // The texture of the floor, the backdrop or the building's walls, chosen from the control's texture folder.
    void ChooseTexture(const std::string& name);
    void SaveWorkpiece();
    // The cell rewritten, loaded and built again (the main window repainted first).
    void ResetWorkcell();
    // The file dialogs (tests answer them): the bitmap chosen (title, folder), the shape file to write (folder);
    // empty: cancelled.
    std::function<QString(const QString& title, const QString& folder)> askTexture;
    std::function<QString(const QString& folder)> askWorkpieceFile;

    // Draws the views again.
    void RenderViews();
    // The window's tool bar (null entries are separators).
    void SetToolBar(const QList<QAction*>& actions);
    QToolBar* ToolBar() const { return bar_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MadeCustom();
    // The main window's jog pad, or none.
    CDlgJog* JogPad() const;

    std::unique_ptr<CCNC3DDoc> doc_;
    QPointer<CMainFrame> mainFrame_;
    CCNC3DView* main_ = nullptr;
    CCNC3DView2* extra_[2] = {nullptr, nullptr};
    QToolBar* bar_ = nullptr;
    int active_ = 0;
    bool workpieceShown_ = true;
    bool sceneReady_ = false;
    bool documentOpen_ = false;
    bool escaping_ = false;
};
