#pragma once
// CDlgOpenWs: the file dialog of workspace files, with a "Description" box below the standard controls.
// Loading ("Load Workspace") shows the description of the file selected; saving ("Save Workspace As")
// lets the operator type the new file's description, starting from that of an existing file selected
// to be overwritten. It starts in the data folder.
//
//   CDlgOpenWs dialog(false, "ZORMILL", "Workspace (*.ZORMILL)", dataFolder, frame);
//   if (dialog.exec() == QDialog::Accepted) save(dialog.selectedFiles().front(), dialog.Description());

#include <QFileDialog>

class QPlainTextEdit;

class CDlgOpenWs final : public QFileDialog {
    Q_OBJECT
public:
    CDlgOpenWs(bool open, const QString& extension, const QString& folder, QWidget* parent = nullptr);

    bool IsOpen() const { return open_; }
    // After the dialog closes in save mode (OK or Cancel): the description as typed.
    QString Description() const { return description_; }
    // The description box of the mode (1361 editable when saving, 1362 shown only when loading).
    QPlainTextEdit* DescriptionBox() const;
    // The file name changed: the description of that file is shown (empty for none or a folder).
    void ShowDescriptionOf(const QString& path);

    void done(int result) override;

    // "Workspace (*.ZORMILL)"
    static QString Filter(const QString& extension);

private:
    bool open_;
    QPlainTextEdit* edit_;
    QPlainTextEdit* shown_;
    QString description_;
};
