#pragma once
// CMyFileDlg: the folder picker, "Select Directory": a file dialog that lists folders only and answers
// the folder chosen. PickFolder starts it at a path and gives back the chosen folder: without a trailing
// separator, except for the root itself.
//
//   std::string folder = prefs.autoSaveDir;
//   if (PickFolder(folder, this)) prefs.autoSaveDir = folder;

#include <QFileDialog>
#include <functional>
#include <string>

class CMyFileDlg final : public QFileDialog {
    Q_OBJECT
public:
    explicit CMyFileDlg(const QString& start, QWidget* parent = nullptr);
};

// The folder as PickFolder gives it back.
std::string ChosenFolderText(const QString& chosen);
// 1 and the chosen folder in path after OK; 0 and path unchanged after Cancel. run shows the dialog
// (tests answer it); by default it runs modally.
int PickFolder(std::string& path, QWidget* parent, const std::function<bool(CMyFileDlg&)>& run = {});
