// The numeric edit fields: a changed field is read and checked when it loses the focus, in the
// site's units, against the range its owner gives; a failure is shown and the value kept.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include "config/CSmartEditSite.h"
#include "core/testing/RecordingOperator.h"
#include "tests/support/QtTestMain.h"

namespace {

constexpr int kFeed = 1009;

class FeedSite : public tunedeck::CSmartEditSite {
public:
    double GetMinValue(int) const override { return 0.0; }
    double GetMaxValue(int) const override { return 100.0; }
};

struct SmartEditSite : ::testing::Test {
    SmartEditSite() : scoped(op)
    {
        TestApplication();
        site.AddField(kFeed, &edit, tunedeck::CSmartEditSite::kExpression | tunedeck::CSmartEditSite::kLength, 10.0);
    }
    // Types the text and moves the focus away.
    void Leave(const QString& text, Qt::FocusReason reason = Qt::TabFocusReason)
    {
        edit.setText(text);
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(&edit, &out);
    }

    RecordingOperator op;
    ScopedOperator scoped;
    QLineEdit edit;
    FeedSite site;
};


TEST_F(SmartEditSite, ChangedFieldIsCheckedOnLeavingInItsUnits)
{
    Leave(edit.text());  // untouched: nothing to check
    Leave("5+", Qt::ActiveWindowFocusReason);  // another window took the focus: not left yet
    EXPECT_TRUE(op.Boxes().empty());

    Leave("2*3");
    EXPECT_TRUE(op.Boxes().empty());
    EXPECT_DOUBLE_EQ(site.Value(kFeed), 6.0);

    site.SetMetric(true);
    site.ShowAll();
    EXPECT_EQ(edit.text(), "152.400");
    Leave("254");
    EXPECT_DOUBLE_EQ(site.Value(kFeed), 10.0);
    EXPECT_TRUE(op.Boxes().empty());
}

TEST_F(SmartEditSite, FailureIsShownAndKeepsTheLastGoodValue)
{
    struct Case {
        bool metric;
        const char* text;
        const char* message;  // part of the box's text
    };
    for (const Case& c : {Case{false, "5+", "Missing Numbers"}, Case{false, "1/0", "Divide"},
                          Case{false, "-1", "between 0.0000 and 100.0000"},
                          Case{true, "2540.1", "between 0.000 and 2540.000"}}) {
        SCOPED_TRACE(c.text);
        site.SetMetric(c.metric);
        site.SetValue(kFeed, 10.0);
        const std::size_t boxes = op.Boxes().size();
        Leave(c.text);
        ASSERT_EQ(op.Boxes().size(), boxes + 1);
        EXPECT_NE(op.Boxes().back().text.find(c.message), std::string::npos) << op.Boxes().back().text;
        EXPECT_DOUBLE_EQ(site.Value(kFeed), 10.0);
        double saved = -5;
        EXPECT_FALSE(site.DDX_SmartEdit(true, kFeed, saved));
        EXPECT_EQ(saved, -5);
    }
}

}  // namespace
