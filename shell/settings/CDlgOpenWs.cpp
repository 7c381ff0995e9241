/*
 * Adds a description box to Qt's file dialog for loading or saving a workspace. The constructor
 * builds two boxes and hides one: loading shows the read-only box, saving the editable one.
 * Highlighting another file fills the visible box from that file.
 */
#include "shell/settings/CDlgOpenWs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "shell/state/WorkspaceFiles.h"

QString CDlgOpenWs::Filter(const QString& extension)
{
    return QString("Workspace (*.%1)").arg(extension);
}

CDlgOpenWs::CDlgOpenWs(bool open, const QString& extension, const QString& folder, QWidget* parent)
    : QFileDialog(parent), open_(open)
{
    setObjectName("103");
    // The grid extended below belongs to Qt's own dialog; a native one has no layout to add a row
    // to.
    setOption(QFileDialog::DontUseNativeDialog);
    setWindowTitle(open ? "Load Workspace" : "Save Workspace As");
    setNameFilter(Filter(extension));
    setDefaultSuffix(extension);
    setDirectory(folder);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    auto* group = new QGroupBox("Description", this);
    auto* column = new QVBoxLayout(group);
    edit_ = new QPlainTextEdit(group);
    edit_->setObjectName("1361");
    shown_ = new QPlainTextEdit(group);
    shown_->setObjectName("1362");
    shown_->setReadOnly(true);
    for (QPlainTextEdit* box : {edit_, shown_}) {
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setFixedHeight(box->fontMetrics().lineSpacing() * 4 + 12);
        column->addWidget(box);
    }
    (open ? edit_ : shown_)->hide();
    // The group takes a new bottom row across all columns.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(group, grid->rowCount(), 0, 1, grid->columnCount());
    connect(this, &QFileDialog::currentChanged, this, &CDlgOpenWs::ShowDescriptionOf);
}

QPlainTextEdit* CDlgOpenWs::DescriptionBox() const
{
    return open_ ? shown_ : edit_;
}

void CDlgOpenWs::ShowDescriptionOf(const QString& path)
{
    DescriptionBox()->setPlainText(
        path.isEmpty() ? QString() : QString::fromStdString(ReadWorkspaceDescription(path.toStdString())));
}

void CDlgOpenWs::done(int result)
{
    // Taken before the base class ends the dialog and sends its finished signal, so a slot on it
    // finds the text ready. This happens on cancel too.
    if (!open_) description_ = edit_->toPlainText();
    QFileDialog::done(result);
}
