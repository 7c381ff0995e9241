#include "tools/simhost/SimHostWindow.h"

#include "tools/simhost/HostLog.h"

#include "sim3d/engine/SimConstants.h"
#include "sim3d/qt/CWy3DSimPropPage.h"
#include "sim3d/qt/Wy3DSimWidget.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr auto kTick = std::chrono::milliseconds(sim3d::kSimTickMs);

QString fromText(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

SimHostWindow::SimHostWindow(HostOptions options, HostLog& log)
    : options_(std::move(options)), log_(log), feed_({options_.pace, options_.replyWait})
{
    setWindowTitle(tr("Wy3DSim Host"));
    auto* split = new QSplitter(Qt::Vertical, this);
    stage_ = new QWidget(split);
    stage_->setMinimumSize(320, 240);
    stage_->installEventFilter(this);

    auto* talk = new QWidget(split);
    auto* column = new QVBoxLayout(talk);
    column->setContentsMargins(6, 6, 6, 6);
    replies_ = new QPlainTextEdit(talk);
    replies_->setReadOnly(true);
    replies_->setMaximumBlockCount(5000);
    replies_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    replies_->setPlaceholderText(tr("The control's replies and messages appear here."));
    column->addWidget(replies_);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("&Command:"), talk);
    command_ = new QLineEdit(talk);
    command_->setPlaceholderText(tr("A line for the control, e.g. INIT 1 2"));
    label->setBuddy(command_);
    auto* send = new QPushButton(tr("&Send"), talk);
    row->addWidget(label);
    row->addWidget(command_, 1);
    row->addWidget(send);
    column->addLayout(row);
    auto sendTyped = [this] {
        const std::string line = command_->text().toStdString();
        if (line.empty()) return;
        command_->clear();
        SendLine(line);
    };
    connect(command_, &QLineEdit::returnPressed, this, sendTyped);
    connect(send, &QPushButton::clicked, this, sendTyped);

    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    setCentralWidget(split);
    status_ = new QLabel(this);
    statusBar()->addWidget(status_, 1);
    BuildMenus();

    if (options_.virtualClock) {
        clock_ = std::make_unique<plat::VirtualClock>();
        sim3d::PaceOnHostClock(clock_.get());
    }
    realTime_.start();
    ticker_ = new QTimer(this);
    ticker_->setInterval(options_.virtualClock ? 0 : 100);
    connect(ticker_, &QTimer::timeout, this, &SimHostWindow::Tick);
    ticker_->start();
    grabPending_ = !options_.grabFile.empty();
    PlaceControl();
    UpdateStatus();
    resize(1024, 768);
    // The window is there to type lines into: the Command box has the keyboard from the start, so that a line typed
    // as soon as the window comes up reaches the control (the first box in the tab order is the read-only reply box).
    command_->setFocus();
}

SimHostWindow::~SimHostWindow()
{
    if (clock_) sim3d::PaceOnHostClock(nullptr);
}

void SimHostWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* open = file->addAction(tr("&Open Layout..."), this, &SimHostWindow::ChooseLayout);
    open->setShortcut(QKeySequence::Open);
    file->addSeparator();
    QAction* openLine = file->addAction(tr("Open &Serial Line"), this, [this] { OpenSerialLine(); });
    QAction* closeLine = file->addAction(tr("&Close Serial Line"), this, &SimHostWindow::CloseSerialLine);
    // Only the step that makes sense now is offered: open a closed line (once the control is made), close an open one.
    connect(file, &QMenu::aboutToShow, this, [this, openLine, closeLine] {
        openLine->setEnabled(control_ && !serialOpen_);
        closeLine->setEnabled(serialOpen_);
    });
    file->addSeparator();
    file->addAction(tr("E&xit"), this, &QWidget::close);
    QMenu* control = menuBar()->addMenu(tr("&Control"));
    control->addAction(tr("&Properties..."), this, &SimHostWindow::ShowProperties);
    control->addAction(tr("&About Wy3DSim..."), this, [this] {
        if (control_) control_->AboutBox();
    });
}

void SimHostWindow::PlaceControl()
{
    // The render window lives in the stage: a new stage ends the old control's render window with it.
    if (control_) {
        auto* split = static_cast<QSplitter*>(centralWidget());
        auto* fresh = new QWidget;
        fresh->setMinimumSize(320, 240);
        QWidget* old = split->replaceWidget(0, fresh);
        old->removeEventFilter(this);
        delete old;
        stage_ = fresh;
        stage_->installEventFilter(this);
        control_ = nullptr;
    }
    if (!options_.logo3D.empty()) log_.note("the control opens its Logo3D layout " + options_.logo3D);
    control_ = sim3d::CreateWy3DSim(stage_, this, nullptr, options_.logo3D);
    if (!options_.logo3D.empty()) {
        layout_ = options_.logo3D;
        mode_ = sim3d::kModeCimSimulation;
        scriptRunning_ = control_->IsDemoRun() != 0;
        if (options_.showJoints) control_->ShowRobotJoints(0, 1);
    }
    FitControl();
}

void SimHostWindow::FitControl()
{
    if (!control_) return;
    control_->setGeometry(stage_->rect());
    control_->RenderView(nullptr);
}

bool SimHostWindow::OpenLayout(const std::string& path)
{
    const int mode = options_.mode ? options_.mode : DefaultModeFor(path);
    if (mode == 0) {
        log_.note("no mode for " + path + ": name one with --mode");
        return false;
    }
    if (serialOpen_) CloseSerialLine();
    if (!layout_.empty()) {
        options_.logo3D.clear();  // the host's own choice from now on
        PlaceControl();
    }
    layout_ = path;
    mode_ = mode;
    const bool made = control_->Open3D(short(mode), path, 0) != sim3d::kNoWindow;
    log_.note((made ? "opened " : "could not open ") + path + " in mode " + std::to_string(mode) + " (" +
              ModeName(mode) + ")");
    scriptRunning_ = made && control_->IsDemoRun() != 0;
    if (scriptRunning_) log_.note("demo script started");
    feed_.Start(ElapsedSeconds());
    if (made && options_.showJoints) control_->ShowRobotJoints(0, 1);
    FitControl();
    UpdateStatus();
    // A new control replaced the stage that may have held the keyboard: typing goes on into the Command box.
    command_->setFocus();
    return made;
}

bool SimHostWindow::OpenSerialLine()
{
    serialOpen_ = control_ && control_->InitSerialPort() == 1;
    log_.note(serialOpen_ ? "serial line open" : "the serial line did not open");
    UpdateStatus();
    return serialOpen_;
}

void SimHostWindow::CloseSerialLine()
{
    if (!control_) return;
    control_->ExitSerialPort();
    if (serialOpen_) log_.note("serial line closed");
    serialOpen_ = false;
    UpdateStatus();
}

void SimHostWindow::SendLine(const std::string& line)
{
    SendToControl(line);
}

void SimHostWindow::FeedLine(const std::string& line)
{
    feed_.AddLine(line);
    // Without a pace a piped line goes out as it comes; with one the tick sends it when it is due.
    if (options_.pace <= 0) PumpFeed();
}

void SimHostWindow::FeedTranscriptLine(const std::string& line)
{
    feed_.AddTranscriptLine(line);
    transcript_ = true;
}

void SimHostWindow::InputEnded()
{
    inputEnded_ = true;
    feed_.EndOfInput();
}

void SimHostWindow::SendToControl(const std::string& line)
{
    if (mode_ != sim3d::kModeCimSimulation) NoteUnanswered(true);
    log_.sent(line);
    replies_->appendPlainText("> " + QString::fromStdString(line));
    unanswered_.push_back({line, ElapsedSeconds()});
    if (control_) control_->SendMsg(line, 0);
}

void SimHostWindow::NoteUnanswered(bool all)
{
    const double now = ElapsedSeconds();
    std::erase_if(unanswered_, [&](const SentLine& s) {
        if (!all && now - s.at < 1.0) return false;
        log_.note("no reply to " + s.line);
        return true;
    });
}

void SimHostWindow::PumpFeed()
{
    while (std::optional<std::string> line = feed_.Next(ElapsedSeconds())) {
        SendToControl(*line);
        sentThisTick_ = true;
        // On the virtual clock what a transcript's line starts runs out before its next line goes.
        if (clock_ && transcript_) break;
    }
    for (const std::string& note : feed_.TakeNotes()) log_.note(note);
}

void SimHostWindow::copyData(sim3d::WindowId, int tag, std::string_view text)
{
    if (tag != sim3d::kCopyDataSimReply) return;
    log_.received(text);
    Received("< ", text);
    unanswered_.clear();
    feed_.Replied(text);
}

void SimHostWindow::post(sim3d::WindowId, std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)
{
    const long w = long(wParam), l = long(lParam);
    std::string text;
    switch (message) {
    case sim3d::kWmSimObjectCreated: text = "object " + std::to_string(l) + " created"; break;
    case sim3d::kWmSimConveyorCreated: text = "conveyor " + std::to_string(l) + " created"; break;
    case sim3d::kWmSimObjectPicked:
        text = l == -1 ? "picked: part " + std::to_string(w) + " (a digital action ended)"
                       : "picked: part " + std::to_string(w) + " of object " + std::to_string(l);
        break;
    case sim3d::kWmSimObjectTaken: text = "object " + std::to_string(l) + " taken in hand"; break;
    default: text = "message " + std::to_string(message) + " " + std::to_string(w) + " " + std::to_string(l); break;
    }
    log_.notice(text);
    Received("! ", text);
}

void SimHostWindow::sendObjectDeleted(sim3d::WindowId, std::string_view name, int intId)
{
    const std::string text = "object " + std::to_string(intId) + " (" + std::string(name) + ") deleted";
    log_.notice(text);
    Received("! ", text);
}

void SimHostWindow::Received(const QString& prefix, std::string_view text)
{
    QString shown = fromText(text);
    while (shown.endsWith('\n') || shown.endsWith('\r')) shown.chop(1);
    replies_->appendPlainText(prefix + shown);
}

void SimHostWindow::UpdateStatus()
{
    QString text = layout_.empty() ? tr("No layout open")
                                   : tr("Mode %1 %2 · %3")
                                         .arg(mode_)
                                         .arg(QString::fromStdString(ModeName(mode_)),
                                              QFileInfo(QString::fromStdString(layout_)).fileName());
    text += serialOpen_ ? tr(" · serial line open") : tr(" · serial line closed");
    if (clock_) text += tr(" · virtual clock");
    status_->setText(text);
    setWindowTitle(layout_.empty() ? tr("Wy3DSim Host")
                                   : tr("Wy3DSim Host - %1").arg(QFileInfo(QString::fromStdString(layout_)).fileName()));
}

double SimHostWindow::ElapsedSeconds() const
{
    if (clock_) return std::chrono::duration<double>(clock_->now().time_since_epoch()).count();
    return double(realTime_.elapsed()) / 1000.0;
}

void SimHostWindow::Tick()
{
    if (quitting_) return;
    sentThisTick_ = false;
    // A picture to take: the virtual clock starts once the window has been drawn, so that the picture's time is the
    // cell's.
    if (clock_ && grabPending_ && !(isVisible() && realTime_.elapsed() > 300)) return;
    if (clock_ && control_) {
        // A controller that waits for the cell sees a clamp close, a door open or a part land before its next
        // line. On a virtual clock no time passes while it waits, so the steps a line started run out here, before
        // the next line goes; a demo script plays on tick by tick, and a cell that never settles still lets lines in
        // now and then. With a pace the cell ticks one tick at a time: the pace is the time between the lines.
        constexpr int kMostTicksAtOnce = 2000;
        const bool runOut = options_.pace <= 0 && !scriptRunning_;
        int ticks = 0;
        do {
            clock_->advance(kTick);
        } while (control_->tick() && runOut && ++ticks < kMostTicksAtOnce);
    }
    if (scriptRunning_ && control_ && control_->IsDemoRun() == 0) {
        scriptRunning_ = false;
        char text[64];
        std::snprintf(text, sizeof text, "demo script ended after %.2f s", ElapsedSeconds());
        log_.note(text);
    }
    PumpFeed();
    NoteUnanswered(false);
    // The picture shows what the lines piped or fed have done, unless a time for it was given.
    const bool linesDone =
        options_.grabAfter > 0 || (!sentThisTick_ && !feed_.HasLineDue() && (inputEnded_ || !inputPiped_));
    if (grabPending_ && isVisible() && realTime_.elapsed() > 300 && ElapsedSeconds() >= options_.grabAfter && linesDone)
        Grab();
    // A line sent in this tick has had no tick of its own yet: the host stays for one.
    if (options_.quitAtEnd && inputEnded_ && feed_.Finished() && !sentThisTick_ && !scriptRunning_ && !grabPending_) {
        quitting_ = true;
        NoteUnanswered(true);
        log_.note(feed_.Stopped() ? "the transcript stopped: leaving" : "input ended: leaving");
        close();
    }
}

void SimHostWindow::Grab()
{
    grabPending_ = false;
    FitControl();
    QCoreApplication::processEvents();
    const bool written = grab().save(QString::fromStdString(options_.grabFile));
    log_.note((written ? "picture written to " : "could not write the picture ") + options_.grabFile);
}

void SimHostWindow::ChooseLayout()
{
    const QString file = QFileDialog::getOpenFileName(
        this, tr("Open Layout"), layout_.empty() ? QString() : QFileInfo(QString::fromStdString(layout_)).path(),
        tr("Layouts (*.3DC *.3dc *.K5Q *.k5q *.DMO *.dmo);;Cell layouts (*.3DC *.3dc);;CIM layouts (*.K5Q *.k5q);;"
           "Demo scripts (*.DMO *.dmo)"));
    if (file.isEmpty()) return;
    if (!OpenLayout(file.toStdString()))
        QMessageBox::warning(this, tr("Open Layout"), tr("The control could not open %1.").arg(file));
}

void SimHostWindow::ShowProperties()
{
    if (!control_) return;
    sim3d::CWy3DSimPropPage page(*control_, this);
    page.exec();
}

bool SimHostWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == stage_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) FitControl();
    return QMainWindow::eventFilter(watched, event);
}

void SimHostWindow::closeEvent(QCloseEvent* event)
{
    if (serialOpen_) CloseSerialLine();
    ticker_->stop();
    QMainWindow::closeEvent(event);
}
