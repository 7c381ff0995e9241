#include "shell/widgets/ProgramFileIconProvider.h"

#include <QFileDialog>
#include <QFileInfo>

QString ProgramFileIconProvider::type(const QFileInfo& info) const
{
    if (info.isFile() && info.suffix().compare("nc", Qt::CaseInsensitive) == 0) return "NC Document";
    return QFileIconProvider::type(info);
}

ProgramFileIconProvider& ProgramFileIconProvider::Shared()
{
    static ProgramFileIconProvider provider;
    return provider;
}

QString AskProgramFileToOpen(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    // The provider is in place before the folder is read: the list takes each file's type once, as it reads it.
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setIconProvider(&ProgramFileIconProvider::Shared());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}
