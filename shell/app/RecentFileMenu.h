#pragma once
// RecentFileMenu: the recent files in the File menu, "&1" to "&8" before "E&xit" (commands 57616 to
// 57623). A file that no longer opens leaves the list.

#include <QObject>
#include <functional>

#include "shell/state/RecentFileList.h"

class AppProfile;
class QAction;
class QMenu;

class RecentFileMenu final : public QObject {
    Q_OBJECT
public:
    // The items go before `before` in the menu.
    RecentFileMenu(QMenu* menu, QAction* before, QObject* parent = nullptr);

    void Load(AppProfile& profile);
    // A file opened or saved under a name: to the front of the list (and the program INI).
    void Add(const std::filesystem::path& path);
    void Remove(const std::filesystem::path& path);
    const RecentFileList& List() const { return list_; }
    QAction* Item(int n) const;

    // Opens a file of the list; false when it did not open.
    std::function<bool(const std::filesystem::path&)> open;

private:
    void Rebuild();

    QMenu* menu_;
    QAction* before_;
    QAction* separator_ = nullptr;
    AppProfile* profile_ = nullptr;
    RecentFileList list_;
    QList<QAction*> items_;
};
