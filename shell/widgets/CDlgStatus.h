#pragma once
// CDlgStatus: the "Status..." window of a long operation, with its message, a progress bar and "&Stop".
// Stop and Esc only raise the stop request; the operation asks for it and ends itself. While it shows,
// the main window takes no input, so no other command starts in the middle of the operation.

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

class CDlgStatus final : public QDialog {
    Q_OBJECT
public:
    CDlgStatus(const QString& message, bool allowCancel, QWidget* parent);
    ~CDlgStatus() override;

    void SetPosition(int percent);
    int Position() const;
    bool StopRequested() const { return stopRequested_->load(); }
    // The request as a flag another thread may read while the operation runs, without asking this window.
    std::shared_ptr<const std::atomic<bool>> StopFlag() const { return stopRequested_; }
    QPushButton* StopButton() const { return stop_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* message_;
    QProgressBar* bar_;
    QPushButton* stop_;
    std::shared_ptr<std::atomic<bool>> stopRequested_ = std::make_shared<std::atomic<bool>>(false);
    QPointer<QWidget> blocked_;  // the main window, disabled while this shows
    QPointer<QWidget> focus_;    // the control of the main window that had the keyboard before
};
