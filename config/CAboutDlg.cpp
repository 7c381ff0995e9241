/*
 * Lays out the About box: the icon beside the version text, with an OK button below that closes
 * it.
 */
#include "config/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "config/TunedeckPictures.h"
#include "shell/widgets/ButtonBoxTexts.h"

CAboutDlg::CAboutDlg(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Tunedeck"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(TunedeckIcon().pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    // The title replaces %1, so "Runwell for Zormill" reads "Configuration of Runwell for
    // Zormill".
    auto* text = new QLabel(QStringLiteral("Tunedeck Version 1.0\nConfiguration of %1").arg(title), this);
    // The object name lets the label be found with findChild, as the class keeps no pointer to it.
    text->setObjectName(QStringLiteral("aboutText"));
    row->addWidget(text, 1);
    layout->addLayout(row);
    auto* buttons = WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Ok, this));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}
