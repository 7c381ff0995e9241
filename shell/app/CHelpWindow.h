#pragma once
// CHelpWindow: the program's help window. It shows the user's guide, HTML pages in the "help" folder
// beside the programs: its contents (index.html), its index of keywords (keywords.html) or one chapter,
// with Back, Forward, Contents and Index. It is a window of its own, with the window manager's frame, title bar
// and close button, standing over the main window 200 pixels in from its left edge and in front of it (and of its
// floating bars) as long as it is open. Esc and Ctrl+W close it too, and so does its minimise button where the window
// manager shows one: the program stays in view (MainStaysInView), and Help opens the guide again.
//
//   help->ShowPage("index.html");           // Help, F1
//   help->ShowPage("keywords.html");        // Help, Index

#include <QWidget>
#include <filesystem>

class QTextBrowser;

class CHelpWindow final : public QWidget {
    Q_OBJECT
public:
    CHelpWindow(std::filesystem::path folder, const QString& title, QWidget* parent = nullptr);

    // Shows a page of the guide (and the window); false when the page is not there (the window then
    // says so).
    bool ShowPage(const QString& page);
    // Over the owner, by the outer rectangles: left 200 pixels right of its left edge, the same top, its width less
    // 200, its height; kept inside the screen's room.
    void PlaceOver(const QWidget* owner);
    QString CurrentPage() const;
    QTextBrowser* Browser() const { return browser_; }
    const std::filesystem::path& Folder() const { return folder_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::filesystem::path folder_;
    QTextBrowser* browser_;
};

// The guide's folder: "help" in the program folder.
std::filesystem::path HelpFolder(const std::filesystem::path& programFolder);
