/*
 * Stacks a button bar over one client window and keeps both at the window's width. Create makes
 * whichever of the two is still missing, so it may be called again; resizeEvent repeats the same
 * geometry, the client taking the height left below the bar, never less than 0.
 */
#include "shell/docking/CWndBtnBarChild.h"

#include <QResizeEvent>
#include <QToolBar>

CWndBtnBarChild::CWndBtnBarChild(QWidget* parent) : CDockFloatWnd(parent) {}

CWndBtnBarChild::~CWndBtnBarChild()
{
    delete client_;
}

bool CWndBtnBarChild::Create()
{
    if (!bar_) {
        bar_ = new QToolBar(this);
        bar_->setObjectName("59392");
        bar_->setMovable(false);
        bar_->setFloatable(false);
        bar_->setIconSize(QSize(16, 16));
        bar_->setGeometry(0, 0, width(), barHeight_);
        bar_->show();
    }
    if (!client_) {
        client_ = CreateClient(QRect(0, barHeight_, width(), std::max(0, height() - barHeight_)));
        if (!client_) return false;
        client_->setParent(this);
        client_->setGeometry(0, barHeight_, width(), std::max(0, height() - barHeight_));
        client_->show();
    }
    return true;
}

void CWndBtnBarChild::LoadButtons(const QList<QAction*>& actions)
{
    // Create makes the bar before it asks for the client, so bar_ is set here even when no client
    // comes.
    if (!bar_) Create();
    for (QAction* action : actions) {
        if (action)
            bar_->addAction(action);
        else
            bar_->addSeparator();
    }
}

void CWndBtnBarChild::resizeEvent(QResizeEvent* event)
{
    CDockFloatWnd::resizeEvent(event);
    if (event->size() == event->oldSize()) return;
    if (client_) client_->setGeometry(0, barHeight_, width(), std::max(0, height() - barHeight_));
    if (bar_) {
        bar_->setGeometry(0, 0, width(), barHeight_);
        bar_->update();
    }
}
