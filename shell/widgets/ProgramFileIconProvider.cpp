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

namespace {

// The provider is in place before the folder is read: the list takes each file's type once, as it reads it.
// `start` is a folder, or a file to propose (its folder is shown and its name filled in).
QString AskProgramFile(QWidget* parent, const QString& title, const QString& start, const QString& filter, bool save)
{
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setIconProvider(&ProgramFileIconProvider::Shared());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QFileInfo info(start);
    if (info.isDir()) {
        dialog.setDirectory(start);
    } else {
        dialog.setDirectory(info.path());
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QString AskProgramFileToOpen(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    return AskProgramFile(parent, title, start, filter, false);
}

QString AskProgramFileToSave(QWidget* parent, const QString& title, const QString& proposed, const QString& filter)
{
    return AskProgramFile(parent, title, proposed, filter, true);
}
