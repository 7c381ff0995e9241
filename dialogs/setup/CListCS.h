#pragma once
// CListCS: the list of the coordinate systems in their set-up dialogs, the active one in bold.

#include <QListWidget>

class CListCS final : public QListWidget {
    Q_OBJECT
public:
    explicit CListCS(QWidget* parent = nullptr);
    // Marks the active line (bold) and repaints when it changed.
    void SetActiveIndex(int index);
    int ActiveIndex() const { return active_; }

private:
    class Delegate;
    int active_ = -1;
};
