/*
 * Shows a stored list of recent files as numbered actions in a menu, inserted before a fixed
 * action. Until Load has set the profile, adding and removing change only the list and the menu,
 * and nothing is written. Load, Add and Remove all end in a rebuild that replaces the actions, so
 * a pointer got from Item is good only until the next of these calls.
 */
#include "shell/app/RecentFileMenu.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include "core/base/AppProfile.h"
#include "shell/base/CommandIds.h"

RecentFileMenu::RecentFileMenu(QMenu* menu, QAction* before, QObject* parent)
    : QObject(parent), menu_(menu), before_(before)
{
}

void RecentFileMenu::Load(AppProfile& profile)
{
    profile_ = &profile;
    list_.Load(profile.ProgramProfile());
    Rebuild();
}

void RecentFileMenu::Add(const std::filesystem::path& path)
{
    list_.Add(path);
    if (profile_) {
        plat::Profile file = profile_->ProgramProfile();
        list_.Save(file);
    }
    Rebuild();
}

void RecentFileMenu::Remove(const std::filesystem::path& path)
{
    list_.Remove(path);
    if (profile_) {
        plat::Profile file = profile_->ProgramProfile();
        list_.Save(file);
    }
    Rebuild();
}

QAction* RecentFileMenu::Item(int n) const
{
    return n >= 0 && n < items_.size() ? items_[n] : nullptr;
}

void RecentFileMenu::Rebuild()
{
    for (QAction* item : items_) {
        menu_->removeAction(item);
        // Remove can run from the triggered handler of one of these actions. Deleting at once
        // would destroy the action, and the path captured by its lambda, while both are still in
        // use.
        item->deleteLater();
    }
    items_.clear();
    if (!separator_) {
        separator_ = new QAction(this);
        separator_->setSeparator(true);
        menu_->insertAction(before_, separator_);
    }
    separator_->setVisible(!list_.Files().empty());
    const QFontMetrics metrics(menu_->font());
    int n = 0;
    for (const std::filesystem::path& path : list_.Files()) {
        const QString full = QDir::toNativeSeparators(QString::fromStdString(path.string()));
        auto* item = new QAction(QString("&%1 %2").arg(n + 1).arg(metrics.elidedText(full, Qt::ElideMiddle, 420)), this);
        item->setObjectName(QString::number(cmd::FileMru + n));
        item->setToolTip(full);
        item->setStatusTip(full);
        connect(item, &QAction::triggered, this, [this, path] {
            if (open && !open(path)) Remove(path);
        });
        menu_->insertAction(before_, item);
        items_.append(item);
        ++n;
    }
}
