#pragma once
// CDlgATCWait: "Waiting..." for the tool changer's condition (air pressure back, the spindle stopped), polled
// every 100 ms; it ends by itself when the condition comes (result 1) or when the operator stops waiting
// ("&Stop Waiting" or Escape, result 2).

#include <QDialog>
#include <QTimer>
#include <functional>

#include "core/base/IOperator.h"

class CDlgATCWait final : public QDialog {
    Q_OBJECT
public:
    enum Result : int { kConditionCame = 1, kStoppedWaiting = 2 };

    CDlgATCWait(const QString& text, std::function<AtcDialogState()> poll, QWidget* parent = nullptr);
    // One poll: ends the dialog when the condition came.
    void OnTimer();
    void reject() override { done(kStoppedWaiting); }

private:
    std::function<AtcDialogState()> poll_;
    QTimer timer_;
};
