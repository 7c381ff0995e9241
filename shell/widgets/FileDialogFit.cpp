#include "shell/widgets/FileDialogFit.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <algorithm>

namespace {

// Room for a name beside a size in bytes, a type such as "Unknown" and a date with its time.
constexpr int kWidth = 820, kHeight = 480;

class FileDialogFitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched)) FitFileDialog(*dialog);
        return false;
    }
};

}  // namespace

void FitFileDialog(QFileDialog& dialog)
{
    const QRect before = dialog.geometry();
    QSize size(std::max(before.width(), kWidth), std::max(before.height(), kHeight));
    if (const QScreen* screen = dialog.screen()) size = size.boundedTo(screen->availableGeometry().size());
    if (size != before.size()) {
        dialog.resize(size);
        // Centred on the window it belongs to (it may not have been placed yet as it shows), else on the screen.
        QRect placed(QPoint(0, 0), size);
        const QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
        if (owner && owner->isVisible())
            placed.moveCenter(owner->geometry().center());
        else if (const QScreen* screen = dialog.screen())
            placed.moveCenter(screen->availableGeometry().center());
        if (const QScreen* screen = dialog.screen()) {
            const QRect room = screen->availableGeometry();
            placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - size.width())));
            placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - size.height())));
        }
        dialog.move(placed.topLeft());
    }
    // The detail view: the name takes what is left after the other columns show whole.
    for (QTreeView* tree : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = tree->header();
        if (header->count() < 2) continue;
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

void InstallFileDialogFit()
{
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    qApp->installEventFilter(new FileDialogFitFilter(qApp));
}
