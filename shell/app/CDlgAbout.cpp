/*
 * Builds the About box from an edition title and a file version. The constructor does all the work
 * once: VersionText turns the raw version into the label's text, and SystemInfoProgram decides
 * whether the system information button can be pressed. Both are free functions that need no
 * dialog, while Title and Version simply read back what the labels show.
 */
#include "shell/app/CDlgAbout.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "shell/widgets/CStaticLink.h"
#include <cctype>
#include <cstdlib>
#include "shell/widgets/ButtonBoxTexts.h"

QString SystemInfoProgram()
{
    // Tried in this order, so hardinfo wins when both are installed.
    for (const char* name : {"hardinfo", "kinfocenter"})
        if (const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name)); !found.isEmpty())
            return found;
    return {};
}

std::string VersionText(const std::string& fileVersion)
{
    std::string out;
    const char* p = fileVersion.c_str();
    while (*p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        char* end = nullptr;
        // Base 0 takes the number base from the prefix, and the loop drops whatever is not a
        // digit: "1.010.0x1F" yields 1, 8 and 31, so the result is "Version 1.8.31".
        const long value = std::strtol(p, &end, 0);
        out += (out.empty() ? "" : ".") + std::to_string(value);
        // "0x" with no hex digit after it reads as the 0 alone.
        p = end > p ? end : p + 1;
    }
    return out.empty() ? "Unknown Version!" : "Version " + out;
}

CDlgAbout::CDlgAbout(const QString& editionTitle, const std::string& fileVersion, QWidget* parent) : QDialog(parent)
{
    setObjectName("100");
    setWindowTitle("About");
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(editionTitle, this);
    title_->setObjectName("1362");
    version_ = new QLabel(QString::fromStdString(VersionText(fileVersion)), this);
    version_->setObjectName("1546");
    layout->addWidget(title_);
    layout->addWidget(version_);
    // The maker's notices and web site.
    auto* notice = new QLabel("Korvanta machine-tool control, made for teaching.\nThe machine tools, their cells and "
                              "this program are products of Korvanta.",
                              this);
    layout->addWidget(notice);
    link_ = new CStaticLink(QString(), this);
    link_->setText("https://korvanta.example");
    layout->addWidget(link_);
    auto* buttons = WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Ok, this));
    // A button with ActionRole neither accepts nor closes the dialog, so it needs its own clicked
    // handler below.
    systemInfo_ = buttons->addButton("&System Info...", QDialogButtonBox::ActionRole);
    systemInfo_->setObjectName("1503");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The system information program of this platform, started in its own folder; a button that could do
    // nothing is greyed, with its reason as tip.
    const QString program = SystemInfoProgram();
    systemInfo_->setEnabled(!program.isEmpty());
    systemInfo_->setToolTip(program.isEmpty() ? "No system information program is installed (hardinfo)."
                                              : "Starts " + QFileInfo(program).fileName() + ", which describes this computer.");
    connect(systemInfo_, &QPushButton::clicked, this, [] {
        // Searched again at the click, because the program may have been removed since the box was
        // built. It is started detached and so keeps running after this program ends.
        const QString found = SystemInfoProgram();
        if (!found.isEmpty()) QProcess::startDetached(found, {}, QFileInfo(found).absolutePath());
    });
    layout->addWidget(buttons);
}

QString CDlgAbout::Title() const
{
    return title_->text();
}

QString CDlgAbout::Version() const
{
    return version_->text();
}
