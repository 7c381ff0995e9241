/*
 * Reads tip lines from a text file and shows them one at a time in a dialog. Constructing a
 * TipFile already reads a tip, so the dialog has its text before the button is used, and each
 * click reads on from where the stream stands. That position goes to the profile only when the
 * TipFile is destroyed, so the profile must outlive the dialog. The check box takes another path:
 * accept() stores it.
 */
#include "shell/app/CTipDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>
#include <ctime>

#include "core/base/AppProfile.h"
#include "core/base/IOperator.h"
#include "shell/base/ShellStrings.h"

namespace {

constexpr std::size_t kTipLine = 999;

// The file's time as the standard 24-character date-and-time text.
std::string FileTimeText(const std::filesystem::path& path)
{
    std::error_code error;
    const auto when = std::filesystem::last_write_time(path, error);
    if (error) return {};
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(when));
    // ctime ends its text with a newline, which is stripped below before the text is stored and
    // compared.
    std::string text = std::ctime(&t);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

bool Skipped(const std::string& line)
{
    return line.empty() || line[0] == '\t' || line[0] == '\n' || line[0] == ' ' || line[0] == ';';
}

}  // namespace

bool ShowTipsAtStartup(const AppProfile& profile)
{
    // The stored value is inverted: 0, also the default for a missing key, means show.
    return profile.GetUiInt("Tip", "StartUp", 0) == 0;
}

TipFile::TipFile(const std::filesystem::path& programFolder, AppProfile& profile) : profile_(profile)
{
    const std::filesystem::path path = programFolder / "tips.txt";
    file_.open(path, std::ios::binary);
    if (!file_) {
        tip_ = StdStr(107);
        return;
    }
    open_ = true;
    long position = profile_.GetUiInt("Tip", "FilePos", 0);
    const std::string stamp = FileTimeText(path);
    // With no stamp stored yet, a readable file time differs from the empty default, so reading
    // starts at 0.
    if (stamp != profile_.GetUiString("Tip", "TimeStamp", "")) {
        profile_.WriteUiString("Tip", "TimeStamp", stamp);
        position = 0;
    }
    // A position past the end still seeks; the first read then fails and Next() wraps to the
    // start.
    file_.seekg(std::max(position, 0L));
    if (!file_) {
        Operator().MessageBox({StdStr(108), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
        file_.clear();
        file_.seekg(0);
    }
    Next();
}

TipFile::~TipFile()
{
    if (!open_) return;
    // After a read that met the end of the file, tellg() would give -1 until the state is cleared.
    file_.clear();
    profile_.WriteUiInt("Tip", "FilePos", static_cast<int>(file_.tellg()));
}

// The first pass may start mid-file, so the second, from the top, covers the lines before it.
bool TipFile::Next()
{
    if (!open_) return false;
    // Two passes at most: a file without a single tip line must not keep the search going.
    for (int wraps = 0; wraps < 2;) {
        std::string line;
        if (std::getline(file_, line)) {
            // A 1200-character line keeps its first 999; the rest is dropped, not shown as another
            // tip.
            if (line.size() > kTipLine) line.resize(kTipLine);
            // Must come before Skipped(): a blank line ending in CR LF counts as empty only
            // without its CR.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (Skipped(line)) continue;
            tip_ = line + "\n";
            return true;
        }
        ++wraps;
        file_.clear();
        file_.seekg(0);
        if (!file_) {
            Operator().MessageBox({StdStr(108), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
            return false;
        }
    }
    tip_ = StdStr(108);
    return false;
}

CTipDlg::CTipDlg(const std::filesystem::path& programFolder, AppProfile& profile, QWidget* parent)
    : QDialog(parent), profile_(profile), tips_(programFolder, profile)
{
    setObjectName("261");
    setWindowTitle("Tip of the Day");
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel("Did you know...", this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    heading->setFont(bold);
    text_ = new QLabel(QString::fromStdString(tips_.Tip()).trimmed(), this);
    text_->setObjectName("1263");
    text_->setWordWrap(true);
    // Read from the top like a page, not floating in the middle of the box.
    text_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    text_->setMargin(8);
    // Without this the label would not paint the white Window colour set below.
    text_->setAutoFillBackground(true);
    QPalette white = text_->palette();
    white.setColor(QPalette::Window, Qt::white);
    text_->setPalette(white);
    text_->setMinimumSize(320, 120);
    layout->addWidget(heading);
    layout->addWidget(text_, 1);
    auto* row = new QHBoxLayout;
    startup_ = new QCheckBox("&Show Tips on Startup", this);
    startup_->setChecked(ShowTipsAtStartup(profile));
    next_ = new QPushButton("&Next Tip", this);
    next_->setEnabled(tips_.IsOpen());
    auto* close = new QPushButton("&Close", this);
    row->addWidget(startup_);
    row->addStretch(1);
    row->addWidget(next_);
    row->addWidget(close);
    layout->addLayout(row);
    connect(next_, &QPushButton::clicked, this, [this] {
        tips_.Next();
        text_->setText(QString::fromStdString(tips_.Tip()).trimmed());
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

QString CTipDlg::TipText() const
{
    return text_->text();
}

// Reached through Close; Escape ends in reject(), which leaves the stored choice as it was.
void CTipDlg::accept()
{
    QDialog::accept();
    profile_.WriteUiInt("Tip", "StartUp", startup_->isChecked() ? 0 : 1);
}
