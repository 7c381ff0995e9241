/*
 * Exercises the two text servers, CTSEdit over an EditText buffer and CTSTedra over a snapshot or
 * a view, through the line calls they share. Text goes in with mixed line ends and is read back by
 * zero-based line number, so the tests pin down the CR LF form, the counts and the cut at the
 * caller's length. FakeView stands in for the editor: it can refuse its text, which forces
 * line-by-line requests, and it records selections for comparison. The last test reads one server
 * from several threads.
 */
#include "core/language/CTSEdit.h"
#include "core/language/CTSTedra.h"
#include "core/language/EditText.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// GetLine needs room for length characters plus a terminator, hence the extra byte. The result is
// built from the returned count, not from the NUL, so a count that is too large shows up as a NUL
// or '#' in the compared string.
std::string ReadLine(CTextServer& server, int line, int length)
{
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '#');
    int count = server.GetLine(line, buffer.data(), length);
    return std::string(buffer.data(), static_cast<size_t>(count));
}

// An editor view that records what the server asks of it.
class FakeView : public ITedraView {
public:
    explicit FakeView(std::string text, int lines) : text_(std::move(text)), lines_(lines) {}
    int LineCount() override { return lines_; }
    // A nonzero result means failure and leaves the caller's string untouched.
    int GetText(std::string& text) override
    {
        if (failText) return 1;
        text = text_;
        return 0;
    }
    // Ten times the one-based line number, so a test can tell from the result which line the
    // server asked for.
    int LineLength(int line1) override { return line1 * 10; }
    // Writes the whole answer with no terminator and is given no length, so the server has to
    // supply a large enough buffer, then cut and terminate the line itself.
    int GetLine(int line1, char* buffer) override
    {
        ++lineRequests;
        std::string answer = "VIEW" + std::to_string(line1);
        std::copy(answer.begin(), answer.end(), buffer);
        return static_cast<int>(answer.size());
    }
    void SelectAll() override { selections.push_back({0, 0, -1, -1}); }
    void SetSelection(int sl, int sc, int el, int ec) override { selections.push_back({sl, sc, el, ec}); }

    bool failText = false;
    int lineRequests = 0;
    std::vector<std::vector<int>> selections;

private:
    std::string text_;
    int lines_;
};

}  // namespace

TEST(CTSEdit, LinesOfAnEditBuffer)
{
    EditText edit("G0 X1\nG1 Y2\r\n\nM30");
    CTSEdit server(&edit);
    ASSERT_EQ(server.GetLineCount(), 4);
    EXPECT_EQ(server.LineIndex(1), 7);
    EXPECT_EQ(server.LineIndex(4), -1);
    EXPECT_EQ(server.LineLength(8), 5);
    EXPECT_EQ(ReadLine(server, 0, 127), "G0 X1");
    EXPECT_EQ(ReadLine(server, 2, 127), "");
    EXPECT_EQ(ReadLine(server, 3, 127), "M30");
    EXPECT_EQ(ReadLine(server, 1, 3), "G1 ");
}

// ReplaceLine keeps the line end of the line it replaces, while InsertLine relies on the one in
// its argument. The steps build on each other: deleting the selected "C" leaves the empty last
// line that the final insert needs.
TEST(CTSEdit, LineEditingThroughTheSharedOperations)
{
    EditText edit("A\nB\nC");
    CTSEdit server(&edit);
    server.ReplaceLine(1, "BB");
    EXPECT_EQ(edit.Text(), "A\r\nBB\r\nC");
    server.InsertLine(0, "Z\n");
    EXPECT_EQ(edit.Text(), "Z\r\nA\r\nBB\r\nC");
    EXPECT_EQ(server.SelectLine(9), -1);
    server.SelectLine(3);
    server.DeleteSelection();
    EXPECT_EQ(edit.Text(), "Z\r\nA\r\nBB\r\n");

    // A text built line by line ends with an empty line: inserting past the end appends.
    server.InsertLine(-1, "END\n");
    EXPECT_EQ(edit.Text(), "Z\r\nA\r\nBB\r\nEND\r\n");
}

// With no buffer attached a read yields an empty line instead of failing. The final count of 1
// shows that the second hidden buffer starts out empty, since an empty text still has one line.
TEST(CTSEdit, HiddenEditIsOwnedAndMissingEditReadsEmpty)
{
    CTSEdit server;
    EXPECT_EQ(ReadLine(server, 0, 10), "");
    ASSERT_EQ(server.CreateHiddenEdit(), 1);
    server.ReplaceSel("X\nY");
    EXPECT_EQ(server.GetLineCount(), 2);
    EXPECT_EQ(server.CreateHiddenEdit(), 1);  // the first buffer is deleted (ASan sees a leak otherwise)
    EXPECT_EQ(server.GetLineCount(), 1);
}

// The area is the text plus its NUL, rounded up to a multiple of 4: "abc" needs 4 bytes and stays
// at 4, "abcd" needs 5 and takes 8.
TEST(CTSTedra, SnapshotAreaSizes)
{
    struct Case { std::string text; int area; };
    for (const Case& c : std::vector<Case>{{"", 4}, {"abc", 4}, {"abcd", 8}, {"a\r\nb", 8}}) {
        CTSTedra server{std::string_view(c.text)};
        EXPECT_EQ(server.TextAreaSize(), c.area) << c.text;
    }
    CTSTedra empty{std::string_view("")};
    EXPECT_EQ(empty.GetLineCount(), 1);
    EXPECT_EQ(ReadLine(empty, 0, 127), "");
}

TEST(CTSTedra, LinesReadInAnyOrder)
{
    // One server serves all the cases, so their order matters: each read must give the right line
    // whatever was read before it.
    CTSTedra server{std::string_view("N10 G0\nN20 LONGLINE\r\nN30\n\nN50 END")};
    ASSERT_EQ(server.GetLineCount(), 5);
    struct Case { int line, length; std::string expected; };
    const Case cases[] = {
        {4, 127, "N50 END"},     // last line without a line end: up to the NUL; reached by a scan from line 0
        {1, 4, "N20 "},          // cut at length: the terminator at index length
        {2, 127, "N30"},         // the line after a cut one is still found
        {3, 127, ""},
        {0, 127, "N10 G0"},
        {1, 127, "N20 LONGLINE"},
        {5, 127, ""},            // outside the text
        {-1, 127, ""},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(static_cast<size_t>(c.length) + 1, '#');
        int count = server.GetLine(c.line, buffer.data(), c.length);
        // Built up to the NUL, unlike in ReadLine, so this checks the terminator's position and
        // the next line checks the returned count.
        EXPECT_EQ(std::string(buffer.data()), c.expected) << c.line;
        EXPECT_EQ(count, static_cast<int>(c.expected.size())) << c.line;
    }
}

// A text handed over as a string is written into the snapshot with CR LF line ends as it goes: the lines, their
// count and the text area must be those of the edit buffer's own normalisation, whatever line ends came in.
TEST(CTSTedra, StringSnapshotKeepsTheEditBuffersLines)
{
    for (const char* text : {"", "\r", "\n", "\r\n", "\n\r", "A\r\r\nB", "A\rB\nC\r\nD", "END\r", "X\n\n\n",
                             "N1 G0\r\nN2 G1 X1.5\r\n", "N1 G0\nN2 G1 X1.5\nM30", "A\n\nB\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        const EditText edit{std::string_view(text)};
        CTSTedra server{std::string_view(text)};
        ASSERT_EQ(server.GetLineCount(), edit.LineCount());
        // Adding 4 covers the NUL and the rounding up. For "N1 G0\nN2 G1 X1.5\nM30" the normalised
        // text has 5 + 2 + 10 + 2 + 3 = 22 characters, and 26 with its low two bits cleared is 24.
        EXPECT_EQ(server.TextAreaSize(), static_cast<int>((edit.Text().size() + 4) & ~size_t{3}));
        for (int line = 0; line < edit.LineCount(); ++line) {
            std::vector<char> expected(128, '\0');
            const int length = edit.GetLine(line, expected.data(), 127);
            EXPECT_EQ(ReadLine(server, line, 127), std::string(expected.data(), static_cast<size_t>(length))) << line;
        }
    }
}

TEST(CTSTedra, ViewCountAboveTheTextReadsEmptyLines)
{
    FakeView view("A\r\nB", 5);
    CTSTedra server(&view);
    ASSERT_TRUE(server.HasSnapshot());
    EXPECT_EQ(ReadLine(server, 4, 127), "");
    EXPECT_EQ(ReadLine(server, 1, 127), "B");
    EXPECT_EQ(view.lineRequests, 0);
}

TEST(CTSTedra, WithoutSnapshotEachLineAsksTheView)
{
    FakeView view("A\r\nB", 2);
    view.failText = true;
    CTSTedra server(&view);
    EXPECT_FALSE(server.HasSnapshot());
    EXPECT_EQ(ReadLine(server, 1, 127), "VIEW2");
    EXPECT_EQ(ReadLine(server, 0, 3), "VIE");
    EXPECT_EQ(view.lineRequests, 2);
}

TEST(CTSTedra, SelectionsGoToTheView)
{
    FakeView view("A\r\nB\r\nC", 3);
    CTSTedra server(&view);
    server.SelectLine(0);
    server.SelectLine(2);
    server.SetSel(5, 7, 0);
    ASSERT_EQ(view.selections.size(), 3u);
    // A line is selected up to the start of the next one, which takes in its line end. The last
    // line has no next one, so its selection ends at column 1024 of the same line.
    EXPECT_EQ(view.selections[0], (std::vector<int>{1, 0, 2, 0}));
    EXPECT_EQ(view.selections[1], (std::vector<int>{3, 0, 3, 1024}));
    // The offsets 5 and 7 do not reach the view; the selection recorded is the whole text.
    EXPECT_EQ(view.selections[2], (std::vector<int>{0, 0, -1, -1}));
    EXPECT_EQ(server.InsertLine(0, "X"), 1);
    EXPECT_EQ(server.LineIndex(2), 0);
    EXPECT_EQ(server.LineLength(1), 20);
}

TEST(CTSTedraThreads, ConcurrentReadersGrowTheTableOnce)
{
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "N" + std::to_string(i) + "\n";
    CTSTedra server{std::string_view(text)};
    std::vector<std::thread> readers;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            // Start and step differ per thread, so the readers jump about in different orders.
            // Steps 7 and 9 share no factor with 2000 and reach all the lines; steps 8 and 10 come
            // round again after 250 and 200 of them.
            for (int i = (t * 37) % 2000, n = 0; n < 2000; ++n, i = (i + 7 + t) % 2000) {
                char buffer[128];
                server.GetLine(i, buffer, 127);
                // Each thread counts in its own element, so no lock is needed, and the totals are
                // compared after the joins.
                if (std::string(buffer) != "N" + std::to_string(i)) ++wrong[static_cast<size_t>(t)];
            }
        });
    }
    for (auto& r : readers) r.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}
