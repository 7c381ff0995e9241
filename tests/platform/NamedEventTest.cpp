/*
 * Checks that named events are shared by exact name: creating or opening a live name gives back
 * the same object, whose mode and state come from the first create. A name lasts only while
 * someone holds its event, so the local handles in a test decide what its next call finds.
 */
#include "platform/NamedEvent.h"

#include <gtest/gtest.h>

TEST(NamedEvent, CreateOpensExistingAndKeepsItsMode)
{
    auto exitEvent = plat::createNamedEvent(plat::kAppExitEventName, plat::Event::Reset::Manual, false);
    ASSERT_TRUE(exitEvent);
    EXPECT_EQ(plat::openNamedEvent("WKAVStepAppExit"), exitEvent);
    // Both arguments are the opposite of the first call's, so the checks below show that neither
    // has an effect on a name already in use.
    auto again = plat::createNamedEvent("WKAVStepAppExit", plat::Event::Reset::Auto, true);
    EXPECT_EQ(again, exitEvent);
    EXPECT_EQ(again->resetMode(), plat::Event::Reset::Manual);
    EXPECT_FALSE(again->isSet());

    // A worker that opened it by name sees the application's set.
    exitEvent->set();
    EXPECT_TRUE(plat::openNamedEvent(plat::kAppExitEventName)->wait(std::chrono::seconds(0)));

    // Names match exactly.
    EXPECT_EQ(plat::openNamedEvent("wkavstepappexit"), nullptr);
    EXPECT_EQ(plat::openNamedEvent("NoSuchEvent"), nullptr);
}

TEST(NamedEvent, NameFreesWhenLastHolderLetsGo)
{
    auto first = plat::createNamedEvent("ScratchEvent", plat::Event::Reset::Auto, true);
    first.reset();
    EXPECT_EQ(plat::openNamedEvent("ScratchEvent"), nullptr);
    auto second = plat::createNamedEvent("ScratchEvent", plat::Event::Reset::Manual, false);
    EXPECT_EQ(second->resetMode(), plat::Event::Reset::Manual);
    EXPECT_FALSE(second->isSet());
}

TEST(NamedEvent, AppExitEventIsSharedManualReset)
{
    auto app = plat::appExitEvent();
    EXPECT_EQ(app->resetMode(), plat::Event::Reset::Manual);
    EXPECT_EQ(plat::appExitEvent(), app);
    EXPECT_EQ(plat::openNamedEvent("WKAVStepAppExit"), app);
}
