// Pictures of the program: bitmaps read from their resource data, drawing with a colour left out, the
// dialogs whose face is a picture, and the picture button that jogs for as long as it is held.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cstring>

#include "shell/base/ResourceDib.h"
#include "shell/widgets/CDIBButton.h"
#include "shell/widgets/CODCheckBox.h"
#include "shell/widgets/CScenicDialog.h"
#include "tests/support/QtTestMain.h"

namespace {

// Low byte first, as bitmap data is stored: 300 (0x012C) becomes 2C 01.
void Put16(QByteArray& b, int v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, std::int64_t v)
{
    for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A resource's bitmap: the 40-byte header (colours used as given) or the 12-byte one, a colour table of
// `entries` colours (entry i is grey i * 16), and rows of pixel value 1.
QByteArray Dib(int headerSize, int width, int height, int bits, int used, int entries)
{
    // `used` is only what the header claims, while `entries` is what is really written. Keeping
    // them apart lets a test build data that claims more colours than it holds. The 12-byte header
    // has no field for the claim, so `used` is dropped there.
    QByteArray b;
    Put32(b, headerSize);
    if (headerSize == 12) {
        Put16(b, width);
        Put16(b, height);
        Put16(b, 1);
        Put16(b, bits);
    } else {
        // The fields must add up to the size announced: 4 + 4 + 4 + 2 + 2, then 16 for the four
        // zeros and 4 + 4 at the end make 40.
        Put32(b, width);
        Put32(b, height);
        Put16(b, 1);
        Put16(b, bits);
        for (int i = 0; i < 4; ++i) Put32(b, 0);  // compression, image size, resolution
        Put32(b, used);
        Put32(b, 0);
    }
    for (int i = 0; i < entries; ++i) {
        // The value wraps at a byte: entry 3 is 48, entry 15 is 240 and entry 16 is 0 again. All
        // three channels are equal, so their order in the file does not matter.
        const char grey = static_cast<char>(i * 16);
        b.append(grey).append(grey).append(grey);
        // Entries after the 40-byte header take four bytes, those after the older one three.
        if (headerSize != 12) b.append('\0');
    }
    // Rows are padded to a multiple of four bytes. Five pixels of 8 bits are 40 bits: (40 + 31) /
    // 32 is 2, times 4 gives 8 bytes. Three pixels of 24 bits take 12.
    const int stride = (width * bits + 31) / 32 * 4;
    for (int row = 0; row < height; ++row) {
        QByteArray line(stride, '\0');
        // Only the pixels are filled and the padding stays zero. Bit counts other than 8 and 24
        // leave the whole row zero.
        if (bits == 8) std::memset(line.data(), 1, static_cast<std::size_t>(width));
        if (bits == 24) std::memset(line.data(), 0x40, static_cast<std::size_t>(width) * 3);
        b.append(line);
    }
    return b;
}

TEST(ResourceDibTest, HeadersColourTablesAndRows)
{
    TestApplication();
    {
        // Colours used: 16 entries of four bytes, the rows right after them.
        const QByteArray data = Dib(40, 5, 3, 8, 16, 16);
        ResourceDib dib;
        ASSERT_EQ(dib.LoadFromData(data), 1);
        EXPECT_EQ(dib.GetWidth(), 5);
        EXPECT_EQ(dib.GetHeight(), 3);
        EXPECT_EQ(dib.GetBitCount(), 8);
        EXPECT_EQ(dib.GetColorCount(), 16);
        EXPECT_EQ(dib.GetPalette().size(), 16);
        // The rows start at 40 + 16 * 4 = 104. Reading the table as a full 256 entries would look
        // for them at 1064, far past the 128 bytes there are.
        EXPECT_EQ(*dib.GetBits(), 1);
        // Pixel value 1 goes through the palette: entry 1 is grey 16.
        EXPECT_EQ(dib.Image().pixel(0, 0), qRgb(16, 16, 16));
        EXPECT_EQ(dib.LoadFromData(data), 0);  // a second load leaves the first
        EXPECT_EQ(dib.GetWidth(), 5);
    }
    {
        // The older header: 16-bit sizes, three-byte colour entries.
        ResourceDib dib;
        // The colour count comes from the 8 bits alone, 256, and the rows follow at 12 + 256 * 3 =
        // 780. With four-byte entries, palette entry 3 and the first pixel would both be read from
        // the wrong place.
        ASSERT_EQ(dib.LoadFromData(Dib(12, 4, 2, 8, 0, 256)), 1);
        EXPECT_EQ(dib.GetWidth(), 4);
        EXPECT_EQ(dib.GetColorCount(), 256);
        EXPECT_EQ(dib.GetPalette()[3], qRgb(48, 48, 48));
        EXPECT_EQ(*dib.GetBits(), 1);
    }
    {
        // A true-colour picture has no palette.
        ResourceDib dib;
        ASSERT_EQ(dib.LoadFromData(Dib(40, 3, 2, 24, 0, 0)), 1);
        EXPECT_TRUE(dib.GetPalette().isEmpty());
        // The last pixel of the second row is right only if the stride of 12, padding included, is
        // respected.
        EXPECT_EQ(dib.Image().pixel(2, 1), qRgb(0x40, 0x40, 0x40));
    }
    // Before a load the sizes are 0, the counts -1 and the bits null, and drawing does nothing but
    // return 0, so callers can ask without checking first.
    ResourceDib empty;
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetBitCount(), -1);
    EXPECT_EQ(empty.GetColorCount(), -1);
    EXPECT_EQ(empty.GetBits(), nullptr);
    QImage target(4, 4, QImage::Format_ARGB32);
    // The painter is declared after its image and so is destroyed first, as Qt requires.
    QPainter painter(&target);
    EXPECT_EQ(empty.Draw(painter, target.rect(), target.rect()), 0);
}

TEST(ResourceDibTest, DataThatClaimsMoreThanItHoldsDoesNotLoad)
{
    TestApplication();
    // Each case breaks one thing. The first has 16 * 4 = 64 bytes of table where the 256 colours
    // need 1024. The second needs 24 bytes a row for 8 rows, but 60 - 40 leaves 20 bytes, less
    // than one row. The third ends halfway through the header.
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        // 300 colours used on an 8-bit picture: the palette is held to 256, and the table must be there.
        {"colours beyond the table", Dib(40, 2, 2, 8, 300, 16)},
        {"rows cut short", Dib(40, 8, 8, 24, 0, 0).left(60)},
        {"header cut short", Dib(40, 2, 2, 24, 0, 0).left(20)},
        {"no width", Dib(40, 0, 2, 24, 0, 0)},
        {"odd bit count", Dib(40, 2, 2, 7, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceDib dib;
        EXPECT_EQ(dib.LoadFromData(c.data), 0);
        EXPECT_FALSE(dib.IsLoaded());
    }
    // The same claim of 300 colours loads once all 256 entries are there, so it is the missing
    // table that is refused above, not the number.
    ResourceDib clamped;
    ASSERT_EQ(clamped.LoadFromData(Dib(40, 2, 2, 8, 300, 256)), 1);
    EXPECT_EQ(clamped.GetPalette().size(), 256);
}

TEST(ResourceDibTest, LoadsFromTheProgramsBitmapsAndDrawsTheTopLeftPart)
{
    TestApplication();
    ResourceDib dib;
    EXPECT_EQ(dib.Load(1), 0);
    // A failed load leaves the object empty and ready for another try, unlike a successful one,
    // which blocks the next.
    ASSERT_EQ(dib.Load(9001), 1);
    EXPECT_EQ(dib.GetWidth(), 30);
    EXPECT_EQ(dib.GetHeight(), 20);
    // The target is narrower and taller than the 30 x 20 picture. A picture stretched to fit would
    // cover row 25; one drawn at its own size is cut at the right and ends at row 20.
    QImage target(10, 30, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        // The painter's block ends before the pixels are read, so the drawing is finished by then.
        QPainter painter(&target);
        dib.Draw(painter, target.rect(), target.rect());
    }
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 0, 0));   // the picture's top rows are red
    EXPECT_EQ(target.pixel(0, 15), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(0, 25), qRgb(255, 255, 255));  // below the picture: untouched
}

TEST(PictureButtonOfDialogs, TakesItsBitmapsSize)
{
    TestApplication();
    CDIBButton button;
    button.resize(5, 5);
    // With no bitmap there is no size to take, and the call says so instead of shrinking the
    // button to nothing.
    EXPECT_FALSE(button.SizeToBitmap());
    EXPECT_FALSE(button.LoadBitmap(1));
    ASSERT_TRUE(button.LoadBitmap(9001));
    ASSERT_TRUE(button.SizeToBitmap());
    EXPECT_EQ(button.size(), QSize(30, 20));
}

TEST(DrawTransparentTest, PixelsOfTheBackgroundColourLeaveTheDestination)
{
    TestApplication();
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(0, 0, 128));
    source.setPixel(1, 0, qRgb(10, 20, 30));
    QImage target(2, 1, QImage::Format_RGB32);
    // The fill differs from both source pixels, so a pixel left alone can be told from a copied
    // one.
    target.fill(qRgb(200, 200, 200));
    {
        QPainter painter(&target);
        // The colour to leave out is not an argument: DrawTransparent() takes it from the
        // painter's background.
        painter.setBackground(QColor(0, 0, 128));
        EXPECT_EQ(DrawTransparent(painter, 0, 0, 2, 1, source, 0, 0), 1);
        EXPECT_EQ(DrawTransparent(painter, 0, 0, 2, 1, QImage(), 0, 0), 0);
    }
    EXPECT_EQ(target.pixel(0, 0), qRgb(200, 200, 200));
    EXPECT_EQ(target.pixel(1, 0), qRgb(10, 20, 30));
}

// A scenic dialog with one control and texts for both.
class Scenic : public CScenicDialog {
public:
    Scenic(QWidget* parent) : CScenicDialog(140, parent)
    {
        button = new QPushButton("+", this);
        // The control covers x 20 to 27 and y 10 to 17 of the 30 x 20 picture, so the tests can
        // point at (22, 12) for the control and (2, 2) for the bare face.
        button->setGeometry(20, 10, 8, 8);
        SetBackground(9001);
    }
    // The part before the newline is the status prompt and the part after it the tool tip. Any
    // tool other than the button is answered with the text of the face.
    int GetToolTipText(QWidget* tool, QString& text) override
    {
        text = tool == button ? "Jog X plus\nX+" : faceText;
        return 1;
    }
    QPushButton* button;
    QString faceText = "Drag the pad";
};

TEST(ScenicDialogTest, TakesItsPictureAndGivesItBackWhileHidden)
{
    TestApplication();
    // bar is declared before the dialog, so the dialog is destroyed first and leaves its parent.
    // The other way round, bar would delete a child that lives on the stack.
    QWidget bar;
    Scenic dialog(&bar);
    EXPECT_FALSE(dialog.Background().IsLoaded());
    // Showing the parent shows the dialog as well, and only then is the picture loaded;
    // SetBackground() in the constructor merely chose it.
    bar.show();
    ASSERT_TRUE(dialog.Background().IsLoaded());
    EXPECT_EQ(dialog.size(), QSize(30, 20));
    // Hidden: the picture goes at the next idle notification, not before.
    dialog.OnShowNotify(false);
    EXPECT_TRUE(dialog.Background().IsLoaded());
    dialog.OnIdleNotify(QPoint(-5, -5), Qt::NoModifier);
    EXPECT_FALSE(dialog.Background().IsLoaded());
    // The size is changed while no picture is held, to show that the next showing loads it again
    // and restores 30 x 20.
    dialog.resize(50, 50);
    dialog.OnShowNotify(true);
    EXPECT_TRUE(dialog.Background().IsLoaded());
    EXPECT_EQ(dialog.size(), QSize(30, 20));
    // A picture that cannot be loaded keeps the dialog's size.
    Scenic missing(&bar);
    missing.SetBackground(1);
    missing.resize(60, 40);
    missing.OnShowNotify(true);
    EXPECT_EQ(missing.size(), QSize(60, 40));
}

TEST(ScenicDialogTest, CtrlOverTheFaceShowsTheMoveShapeAndEnterEscStayOpen)
{
    TestApplication();
    QWidget bar;
    Scenic dialog(&bar);
    bar.show();
    dialog.OnIdleNotify(QPoint(2, 2), Qt::ControlModifier);
    EXPECT_EQ(dialog.cursor().shape(), Qt::SizeAllCursor);
    dialog.OnIdleNotify(QPoint(22, 12), Qt::ControlModifier);  // over the control
    EXPECT_EQ(dialog.cursor().shape(), Qt::ArrowCursor);
    dialog.OnIdleNotify(QPoint(2, 2), Qt::NoModifier);
    EXPECT_EQ(dialog.cursor().shape(), Qt::ArrowCursor);
    // An ordinary QDialog closes on Escape; a dialog that sits in a bar has to stay.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(ScenicDialogTest, APressOnTheFaceGoesToTheBar)
{
    TestApplication();
    struct Bar : QWidget {
        // The override records where the press arrives, in the bar's own coordinates: the dialog's
        // corner (7, 9) plus (3, 4) within it gives (10, 13).
        void mousePressEvent(QMouseEvent* e) override { at = e->position().toPoint(); }
        QPoint at{-1, -1};
    } bar;
    Scenic dialog(&bar);
    dialog.move(7, 9);
    bar.show();
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(3, 4));
    EXPECT_EQ(bar.at, QPoint(10, 13));
}

TEST(ScenicDialogTest, TipsAndPromptsOfTheDialogAndItsControls)
{
    TestApplication();
    QWidget bar;
    Scenic dialog(&bar);
    QSignalSpy prompts(&dialog, &CScenicDialog::statusPrompt);
    // Asking for the tip has a side effect: the text's first part goes out as a status prompt.
    EXPECT_EQ(dialog.ToolTipFor(dialog.button), "X+");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0][0].toString(), "Jog X plus");
    EXPECT_TRUE(dialog.PromptShowing());
    // A text without a newline is all tip and no prompt.
    EXPECT_EQ(dialog.ToolTipFor(&dialog), "Drag the pad");
    EXPECT_EQ(prompts.size(), 1);
    dialog.faceText = QString(100, 'x');
    // Long tips are held to 80 characters.
    EXPECT_EQ(dialog.ToolTipFor(&dialog).size(), 80);
    // The pointer leaving the dialog brings the idle prompt back once.
    dialog.OnIdleNotify(QPoint(-1, -1), Qt::NoModifier);
    dialog.OnIdleNotify(QPoint(-1, -1), Qt::NoModifier);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1][0].toString(), "Press CTRL-SPACE at any time to perform a keyboard Stop.");
}

// A picture button in a window, with its reports recorded.
struct PictureButton : ::testing::Test {
    PictureButton()
    {
        TestApplication();
        window.resize(200, 100);
        QPixmap up(20, 10), down(20, 10), selected(20, 10);
        up.fill(Qt::gray);
        down.fill(Qt::darkGray);
        selected.fill(Qt::green);
        button = new CODCheckBox(&window);
        // kReport asks for pressReport, which tells of every change between pressed and released;
        // command comes only for a completed click. Subclassing also gives the button the
        // pictures' size, 20 x 10.
        button->SubclassCheckBox(1040, &window, up, down, selected, CODCheckBox::kReport);
        button->move(10, 10);
        window.show();
        QObject::connect(button, &CODCheckBox::pressReport, [this](int id, bool on) {
            EXPECT_EQ(id, 1040);
            reports.push_back(on);
        });
        QObject::connect(button, &CODCheckBox::command, [this](int) { ++commands; });
    }
    // Positions are relative to the button, so (50, 50) lies outside its 20 x 10 and (6, 6)
    // inside.
    void Move(QPoint at) { QTest::mouseMove(button, at); }

    QWidget window;
    // The window is the button's parent and deletes it.
    CODCheckBox* button;
    std::vector<bool> reports;
    int commands = 0;
};

TEST_F(PictureButton, PressLeaveReturnAndRelease)
{
    EXPECT_EQ(button->size(), QSize(20, 10));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button->isDown());
    Move(QPoint(50, 50));   // out: released look
    Move(QPoint(6, 6));     // back in
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(6, 6));
    // Press, leave, return and release give on, off, on, off. The click still counts as one
    // command, because the release came inside.
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(commands, 1);
    // Released outside: no command.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    Move(QPoint(50, 50));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(commands, 1);
    EXPECT_FALSE(button->Pressed());
}

TEST_F(PictureButton, LetsGoAsSoonAsItLosesTheMouse)
{
    // Whatever takes the mouse from a held button, it reports the release at once: a jog must never go
    // on until the mouse next moves.
    const struct {
        const char* what;
        // Each action gets the whole fixture and must leave nothing behind that would take the
        // mouse from the next case.
        std::function<void(PictureButton&)> takeAway;
    } cases[] = {
        {"another window grabs the mouse", [](PictureButton& t) {
             QWidget other;
             other.show();
             other.grabMouse();
             // The check is called by hand while the other window holds the grab; after
             // releaseMouse() there would be no foreign grab to find.
             t.button->CheckCapture();
             other.releaseMouse();
         }},
        {"a modal box blocks the window", [](PictureButton& t) {
             // The event is sent straight to the button, so no real modal box has to open and run
             // its own loop.
             QEvent blocked(QEvent::WindowBlocked);
             QApplication::sendEvent(t.button, &blocked);
         }},
        {"the window goes inactive", [](PictureButton& t) {
             QEvent off(QEvent::WindowDeactivate);
             QApplication::sendEvent(t.button, &off);
         }},
        {"the button is hidden", [](PictureButton& t) { t.button->hide(); }},
        {"the button is disabled", [](PictureButton& t) { t.button->setEnabled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one button, and one hides it, another disables it. Both are undone
        // before the press, which would otherwise not reach it.
        button->show();
        button->setEnabled(true);
        reports.clear();
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(button->Pressed());
        c.takeAway(*this);
        EXPECT_FALSE(button->Pressed());
        EXPECT_FALSE(button->Tracking());
        // The release is reported exactly once, however many signs of the loss the button gets.
        EXPECT_EQ(reports, (std::vector<bool>{true, false}));
        // A grab left over from this case would keep the mouse with the button when the next case
        // begins.
        if (QWidget::mouseGrabber() == button) button->releaseMouse();
    }
    // Losing the mouse ends the press but is no click, so no case may send a command.
    EXPECT_EQ(commands, 0);
}

TEST_F(PictureButton, CheckStateRepaintsOnlyWhenItChangesAndPicksThePicture)
{
    // Paints still waiting from the showing are worked off first; otherwise they would be counted
    // as caused by SetCheckState().
    QCoreApplication::processEvents();
    const int before = button->Paints();
    button->SetCheckState(true);
    QCoreApplication::processEvents();
    const int once = button->Paints();
    EXPECT_GT(once, before);
    button->SetCheckState(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(button->Paints(), once);
    // grab() renders the button itself, so the pictures are looked at only after the paint counts
    // have been compared.
    EXPECT_EQ(button->grab().toImage().pixel(1, 1), QColor(Qt::green).rgb());
    // SetPressed() returns 1 for a change and 0 when the state is already so. The button is still
    // checked here, and the dark grey shows that the pressed picture goes before the selected one.
    EXPECT_EQ(button->SetPressed(true), 1);
    EXPECT_EQ(button->SetPressed(true), 0);
    EXPECT_EQ(button->grab().toImage().pixel(1, 1), QColor(Qt::darkGray).rgb());
    button->SetPressed(false);
}

TEST(PictureButtonStyles, StretchAndTransparency)
{
    TestApplication();
    QWidget window;
    QPixmap up(4, 4);
    up.fill(QColor(0, 0, 128));
    auto* stretched = new CODCheckBox(&window);
    stretched->resize(30, 30);
    // With kStretch the button keeps its 30 x 30 and the 4 x 4 picture grows to fill it; pixel
    // (25, 25) would be bare otherwise. The pressed and selected pictures may be null.
    stretched->SubclassCheckBox(1, &window, up, {}, {}, CODCheckBox::kStretch | CODCheckBox::kDefaultCursor);
    EXPECT_EQ(stretched->size(), QSize(30, 30));
    EXPECT_EQ(stretched->grab().toImage().pixel(25, 25), QColor(0, 0, 128).rgb());
    auto* clear = new CODCheckBox(&window);
    clear->SubclassCheckBox(2, &window, up, {}, {}, CODCheckBox::kTransparent);
    EXPECT_EQ(clear->size(), QSize(4, 4));
    // The picture consists wholly of the colour left out, so none of it may appear.
    EXPECT_NE(clear->grab().toImage().pixel(1, 1), QColor(0, 0, 128).rgb());
    // The pointing hand is what a button gets unless kDefaultCursor is given.
    EXPECT_EQ(clear->cursor().shape(), Qt::PointingHandCursor);
}

}  // namespace
