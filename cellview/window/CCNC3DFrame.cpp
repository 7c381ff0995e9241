#include "cellview/window/CCNC3DFrame.h"

#include "cellview/window/CCNC3DView.h"
#include "cellview/window/CCNC3DView2.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/HostCommands.h"

#include "core/base/AppProfile.h"
#include "core/base/IOperator.h"
#include "dialogs/operating/CDlgJog.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/FrameMessages.h"
#include "shell/base/WindowPlacement.h"
#include "shell/state/ScreenLayout.h"
#include "sim3d/qt/Wy3DSimWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kSendToolToPoint = 11, kSendToolToCorner = 12;

bool Within(const QWidget* widget, const QWidget* ancestor)
{
    return widget && ancestor && (widget == ancestor || ancestor->isAncestorOf(widget));
}

}  // namespace

CCNC3DFrame::CCNC3DFrame(std::unique_ptr<CCNC3DDoc> doc, CMainFrame* mainFrame)
    : QMdiSubWindow(nullptr), doc_(std::move(doc)), mainFrame_(mainFrame)
{
    setWindowTitle("3D Image");
    setObjectName("CNC3D");
    setAttribute(Qt::WA_DeleteOnClose, false);
    doc_->Scene().workpieceShown = [this] { return workpieceShown_; };
    doc_->Scene().sceneReady = [this] { sceneReady_ = true; };
}

// The main window's hold on this window clears itself; the main window may be the one going.
CCNC3DFrame::~CCNC3DFrame() = default;

CCNC3DFrame::Created CCNC3DFrame::Create()
{
    const Created made = CreateWindow();
    if (made != Created::Ok) return made;
    return OpenDocument() ? Created::Ok : Created::NotOpened;
}

bool CCNC3DFrame::OpenDocument()
{
    documentOpen_ = doc_->Open() != 0;
    return documentOpen_;
}

CCNC3DFrame::Created CCNC3DFrame::CreateWindow()
{
    // The tool bar above; column 0: the two extra views one above the other; column 1: the main view.
    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new QToolBar("3D Image", client);
    bar_->setObjectName("59420");
    bar_->setIconSize(QSize(22, 22));
    bar_->hide();
    column->addWidget(bar_);
    auto* outer = new QSplitter(Qt::Horizontal, client);
    column->addWidget(outer, 1);
    auto* inner = new QSplitter(Qt::Vertical, outer);
    extra_[0] = new CCNC3DView2(*doc_, inner);
    extra_[1] = new CCNC3DView2(*doc_, inner);
    main_ = new CCNC3DView(*doc_, outer);
    outer->setStretchFactor(0, 1);
    outer->setStretchFactor(1, 3);
    outer->setSizes({170, 510});
    setWidget(client);
    resize(700, 460);
    if (!main_->Create()) return Created::NoControl;
    main_->sendCommand = [this](int command) {
        if (mainFrame_) mainFrame_->Commands().Execute(command);
    };
    // The jog pad knows when a page has the operator touch the tool onto the work, and holds the tool there.
    main_->surfaceTouch = [this] {
        const CDlgJog* pad = JogPad();
        return pad && pad->SurfaceTouch();
    };
    main_->toolTouched = [this] {
        if (CDlgJog* pad = JogPad()) pad->HoldAtSurface();
        if (mainFrame_) mainFrame_->SetStatusText("The tool has touched the surface below it and stops there.");
    };
    // The Esc key is seen before any window of the frame handles it, and so is the click or the Tab that makes a
    // view the one the commands act on.
    qApp->installEventFilter(this);
    doc_->SetControl(main_->Control3D().Control(), main_->Window(), {extra_[0]->Window(), extra_[1]->Window()});
    return Created::Ok;
}

CDlgJog* CCNC3DFrame::JogPad() const
{
    auto* bar = mainFrame_ ? qobject_cast<CJogBar*>(mainFrame_->DockingBar(CMainFrame::Docking::Jog)) : nullptr;
    return bar ? bar->Pad() : nullptr;
}

sim3d::WindowId CCNC3DFrame::ActiveViewWindow() const
{
    if (active_ >= 1 && active_ <= 2) return extra_[active_ - 1]->Window();
    return main_ ? main_->Window() : sim3d::kNoWindow;
}

void CCNC3DFrame::SetActiveView(int view) { active_ = view; }

bool CCNC3DFrame::Usable() const { return isVisible() && !isMinimized(); }

int CCNC3DFrame::ClickMode() const
{
    sim3d::CWy3DSimCtrl* control = doc_->Control();
    const sim3d::WindowId view = ActiveViewWindow();
    return control ? control->GetNextClick(&view) : 0;
}

void CCNC3DFrame::ToggleClickMode(int mode)
{
    sim3d::CWy3DSimCtrl* control = doc_->Control();
    if (!control) return;
    const sim3d::WindowId view = ActiveViewWindow();
    if (control->GetNextClick(&view) == mode)
        control->Escape(&view);
    else
        control->SetNextClick(&view, short(mode));
}

void CCNC3DFrame::CancelPendingClicks()
{
    sim3d::CWy3DSimCtrl* control = doc_->Control();
    if (!control || !main_) return;
    for (sim3d::WindowId view : {main_->Window(), extra_[0]->Window(), extra_[1]->Window()}) {
        const int mode = control->GetNextClick(&view);
        if (mode == kSendToolToPoint || mode == kSendToolToCorner) control->Escape(&view);
    }
}

void CCNC3DFrame::ToggleWorkpiece()
{
    workpieceShown_ = !workpieceShown_;
    doc_->Scene().ShowWorkpiece(workpieceShown_);
}

void CCNC3DFrame::ChooseTexture(const std::string& name)
{
    sim3d::CWy3DSimCtrl* control = doc_->Control();
    if (!control) return;
    std::string resources;
    control->GetResourcePath(&resources);
    const QString title = QString::fromStdString(name) + " Textures";
    const QString folder = QString::fromStdString(resources + "/Textures/" + name + "/");
    const QString chosen = askTexture ? askTexture(title, folder)
                                      : QFileDialog::getOpenFileName(this, title, folder, "Bitmap Files (*.bmp)");
    if (!chosen.isEmpty()) doc_->SetTexture(name, chosen.toStdString());
}

void CCNC3DFrame::SaveWorkpiece()
{
    const QString folder = QString::fromStdString(doc_->Environment().dataFolder.string());
    QString file = askWorkpieceFile ? askWorkpieceFile(folder)
                                    : QFileDialog::getSaveFileName(this, "Save Workpiece", folder, "3D Model (*.RWX)");
    if (file.isEmpty()) return;
    if (!file.endsWith(".rwx", Qt::CaseInsensitive)) file += ".RWX";
    if (mainFrame_) mainFrame_->repaint();
    // A full disk or a folder without write access must not look like a saved part.
    if (!doc_->SaveWorkpiece(file.toStdString()))
        ::Operator().MessageBox({"The workpiece could not be saved to " + QDir::toNativeSeparators(file).toStdString() +
                                     ".",
                                 {}, MsgButtons::Ok, MsgIcon::Error, 0});
}

void CCNC3DFrame::ResetWorkcell()
{
    if (mainFrame_) mainFrame_->repaint();
    sceneReady_ = false;
    // The cell is loaded afresh with the machine at its origin, then fitted out and moved to where the machine
    // stands: no view is drawn until it is whole, so the table and its vise do not jump about on the screen.
    Send3DCommand("SETRENDER", 0);
    doc_->ResetWorkcell();
    Send3DCommand("SETRENDER", 1);
    RenderViews();
}

void CCNC3DFrame::SetToolBar(const QList<QAction*>& actions)
{
    bar_->clear();
    for (QAction* action : actions) {
        if (action)
            bar_->addAction(action);
        else
            bar_->addSeparator();
    }
    bar_->setVisible(!actions.isEmpty());
}

void CCNC3DFrame::RenderViews()
{
    if (main_) main_->update();
    if (sim3d::CWy3DSimCtrl* control = doc_->Control()) control->RenderView(nullptr);
    for (CCNC3DView2* view : extra_)
        if (view) view->Render();
}

void CCNC3DFrame::closeEvent(QCloseEvent* event)
{
    // Closing only hides the window: its control and scene stay for the next Show.
    event->ignore();
    hide();
    if (QMdiArea* area = mdiArea()) area->activateNextSubWindow();
}

void CCNC3DFrame::MadeCustom()
{
    if (mainFrame_ && !mainFrame_->PlacingLayout() && isVisible()) mainFrame_->SetScreenType(kCustomScreen);
}

void CCNC3DFrame::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    MadeCustom();
}

void CCNC3DFrame::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    MadeCustom();
}

bool CCNC3DFrame::event(QEvent* event)
{
    if (event->type() == frame_msg::kWindowSettings) {
        auto* settings = static_cast<WindowSettingsEvent*>(event);
        if (AppProfile* profile = settings->Profile()) {
            if (settings->Save()) {
                WindowPlacement placement = PlacementOf(this);
                if (isMaximized()) placement.flags |= kRestoreToMaximized;
                profile->WriteProfilePlacement(placement, "WindowSettings", "GraphicWindowPos");
            } else {
                WindowPlacement placement;
                if (profile->GetProfilePlacement(placement, "WindowSettings", "GraphicWindowPos"))
                    ApplyChildPlacement(this, placement);
            }
        }
        return true;
    }
    return QMdiSubWindow::event(event);
}

bool CCNC3DFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        Within(qobject_cast<QWidget*>(watched), this) && !escaping_) {
        escaping_ = true;
        if (sim3d::CWy3DSimCtrl* control = doc_->Control()) control->EscapeAll();
        RenderViews();
        // The key goes on through its window and parents: escaped once.
        QMetaObject::invokeMethod(this, [this] { escaping_ = false; }, Qt::QueuedConnection);
    }
    // A view becomes the one the commands act on when the user clicks into it or tabs to it. The focus that the
    // window hands to a view of its own when it comes to the front (a click on its tool bar brings it there) is no
    // choice of the user's: a Send Tool armed from the tool bar went to that view, and the click on the stock in
    // the main view was lost.
    const bool chosen =
        event->type() == QEvent::MouseButtonPress ||
        (event->type() == QEvent::FocusIn &&
         (static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason ||
          static_cast<QFocusEvent*>(event)->reason() == Qt::BacktabFocusReason));
    if (chosen) {
        QWidget* widget = qobject_cast<QWidget*>(watched);
        if (Within(widget, main_)) active_ = 0;
        for (int i : {0, 1})
            if (Within(widget, extra_[i])) active_ = i + 1;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}
