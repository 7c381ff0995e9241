/*
 * Wraps a folders-only file dialog in one call: PickFolder shows it and writes the path only after
 * a confirmed choice.
 */
#include "shell/widgets/CMyFileDlg.h"

#include <QDir>

CMyFileDlg::CMyFileDlg(const QString& start, QWidget* parent) : QFileDialog(parent)
{
    setWindowTitle("Select Directory");
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, true);
    // One look on every desktop, whatever the platform's own dialog would be.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    if (!start.isEmpty()) setDirectory(start);
}

std::string ChosenFolderText(const QString& chosen)
{
    // cleanPath turns "/a/b/../c/" into "/a/c". The loop after it stops at one character, so "/"
    // stays.
    QString folder = QDir::cleanPath(chosen);
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    return QDir::toNativeSeparators(folder).toStdString();
}

int PickFolder(std::string& path, QWidget* parent, const std::function<bool(CMyFileDlg&)>& run)
{
    CMyFileDlg dialog(QString::fromStdString(path), parent);
    const bool ok = run ? run(dialog) : dialog.exec() == QDialog::Accepted;
    // An accepted dialog with nothing selected counts as cancelled, which also keeps front() off
    // an empty list.
    if (!ok || dialog.selectedFiles().isEmpty()) return 0;
    path = ChosenFolderText(dialog.selectedFiles().front());
    return 1;
}
