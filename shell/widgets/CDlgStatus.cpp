#include "shell/widgets/CDlgStatus.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CDlgStatus::CDlgStatus(const QString& message, bool allowCancel, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Status...");
    setObjectName("CDlgStatus");
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(message, this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("1049");
    bar_->setRange(0, 100);
    stop_ = new QPushButton("&Stop", this);
    stop_->setVisible(allowCancel);
    layout->addWidget(message_);
    layout->addWidget(bar_);
    layout->addWidget(stop_, 0, Qt::AlignHCenter);
    connect(stop_, &QPushButton::clicked, this, [this] { stopRequested_->store(true); });
    if (parent && parent->window()) {
        blocked_ = parent->window();
        blocked_->setEnabled(false);
        setEnabled(true);
    }
}

CDlgStatus::~CDlgStatus()
{
    if (blocked_) blocked_->setEnabled(true);
}

void CDlgStatus::SetPosition(int percent)
{
    if (bar_->value() != percent) bar_->setValue(percent);
}

int CDlgStatus::Position() const
{
    return bar_->value();
}

void CDlgStatus::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        stopRequested_->store(true);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgStatus::closeEvent(QCloseEvent* event)
{
    stopRequested_->store(true);
    event->ignore();
}
