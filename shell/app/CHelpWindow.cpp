#include "shell/app/CHelpWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/base/WindowFrame.h"

std::filesystem::path HelpFolder(const std::filesystem::path& programFolder)
{
    return programFolder / "help";
}

CHelpWindow::CHelpWindow(std::filesystem::path folder, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      folder_(std::move(folder))
{
    // A dialog's window, not a main window's: it stands for its owner (WM_TRANSIENT_FOR on an X display), so that a
    // window manager keeps it in front of the owner, also of an owner kept above other programs' windows. It asks for
    // no minimise button: a window manager minimises the owner with a window that stands for it. (One that shows the
    // button all the same takes the main window along; the main window then shows itself again and closes this one.)
    setObjectName("HelpWindow");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    browser_ = new QTextBrowser(this);
    browser_->setSearchPaths({QString::fromStdString(folder_.string())});
    // Pages of the guide open here; addresses outside it go to the desktop's browser.
    browser_->setOpenExternalLinks(true);
    QAction* back = bar->addAction("&Back", browser_, &QTextBrowser::backward);
    QAction* forward = bar->addAction("&Forward", browser_, &QTextBrowser::forward);
    bar->addAction("&Contents", this, [this] { ShowPage("index.html"); });
    bar->addAction("&Index", this, [this] { ShowPage("keywords.html"); });
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    layout->addWidget(bar);
    layout->addWidget(browser_, 1);
    // Esc and Ctrl+W close the guide, as they close any reading window.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    resize(760, 560);
}

void CHelpWindow::keyPressEvent(QKeyEvent* event)
{
    // The same keys when they reach the window itself (no shortcut map saw them: the window was not active).
    if (event->key() == Qt::Key_Escape ||
        (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier))) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CHelpWindow::ShowPage(const QString& page)
{
    const std::filesystem::path file = folder_ / page.toStdString();
    std::error_code error;
    const bool there = std::filesystem::is_regular_file(file, error);
    if (there)
        browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    else
        browser_->setHtml(QString("<h2>%1</h2><p>The page %2 of the user's guide is not installed in %3.</p>")
                              .arg(windowTitle().toHtmlEscaped(), page.toHtmlEscaped(),
                                   QString::fromStdString(folder_.string()).toHtmlEscaped()));
    // (Closed while the window manager had it minimised with the main window, it would keep that state and open as
    // an icon nobody sees.)
    if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    return there;
}

QString CHelpWindow::CurrentPage() const
{
    return browser_->source().fileName();
}

void CHelpWindow::PlaceOver(const QWidget* owner)
{
    // By the windows' outer rectangles, frames and title bars included, as the user sees them: the guide stands 200
    // pixels in from the owner's left edge, as high as the owner, inside the screen's room even where the owner's
    // own title bar lies above the screen's edge. Before it shows, its frame is taken to be as thick as the owner's:
    // the same window manager draws both.
    const QMargins frame = WindowFrameMargins(isVisible() ? *this : *owner);
    const QRect ownerOutside = WindowFrameRect(*owner);
    QRect wanted(ownerOutside.left() + 200, ownerOutside.top(), std::max(200, ownerOutside.width() - 200),
                 ownerOutside.height());
    const QScreen* screen = owner->screen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        wanted = wanted.intersected(room);
        // An owner off the screen, or too narrow to leave the guide a readable page: its usual size, centred.
        if (wanted.width() < 400 || wanted.height() < 300) {
            const QSize usual = QSize(760, 560) + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
            wanted = QRect(QPoint(), usual.boundedTo(room.size()));
            wanted.moveCenter(room.center());
        }
    }
    setGeometry(wanted.marginsRemoved(frame));
}
