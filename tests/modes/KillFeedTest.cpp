#include <vector>

#include "ModesFixture.h"

namespace modestest {
namespace {

class KillFeedTest : public ModesTest {
protected:
    // Runs frames for `seconds` and returns, per line, how long after `start` it was first seen active
    // (-1: never).
    std::vector<double> RevealTimes(const std::vector<SceneObject*>& lines, double start, double seconds) {
        std::vector<Handle<SceneObject>> handles;
        for (SceneObject* l : lines)
            handles.push_back(l->Self());
        std::vector<double> seen(lines.size(), -1);
        double end = rt.time.time + seconds;
        while (rt.time.time < end) {
            rt.RunFrames(1);
            for (size_t i = 0; i < handles.size(); ++i)
                if (seen[i] < 0 && handles[i] && handles[i]->ActiveSelf()) seen[i] = rt.time.time - start;
        }
        return seen;
    }

    game::KillFeed* feed = MakeFeed();
};

// One frame of slack either way: reveals land on the first frame at or after their time.
constexpr double kFrame = 1.0 / 60.0 + 1e-6;

TEST_F(KillFeedTest, LinesOfOneHitScrollInOneAfterAnother) {
    std::vector<SceneObject*> lines{feed->Post("Orange", "ENGINE DESTROYED"),
                                    feed->Post("Red", "AMMO IGNITED"), feed->Post("White", "CREW HIT")};
    for (SceneObject* l : lines) {
        ASSERT_NE(l, nullptr);
        EXPECT_FALSE(l->ActiveSelf()) << "a line showed at the moment of the hit, before the feed was asked";
        EXPECT_EQ(l->Parent(), &feed->Object()) << "a posted line is not under the feed";
    }
    ASSERT_EQ(feed->spawnedLines.size(), 3u);

    double start = rt.time.time;
    feed->StartShowing();
    std::vector<double> seen = RevealTimes(lines, start, 2.0);
    const double expected[] = {0.5, 1.0, 1.5};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], kFrame) << "line " << i + 1 << " appeared at the wrong moment";

    // The lines stay listed and visible after the run.
    EXPECT_EQ(feed->spawnedLines.size(), 3u);
    for (SceneObject* l : lines)
        EXPECT_TRUE(l->ActiveSelf()) << "a shown line disappeared again after the run";

    // A later hit: its line is the fourth in the list, so the second run reaches it after four steps.
    SceneObject* fourth = feed->Post("Yellow", "TRACK DAMAGED");
    rt.RunSeconds(0.3);
    EXPECT_FALSE(fourth->ActiveSelf()) << "a new line showed before the feed was asked again";
    double second = rt.time.time;
    feed->StartShowing();
    EXPECT_NEAR(RevealTimes({fourth}, second, 2.5)[0], 2.0, kFrame)
        << "the later hit's line did not wait its turn behind the three shown ones";
}

TEST_F(KillFeedTest, ARunShowsOnlyTheLinesThatExistedWhenItStarted) {
    SceneObject* first = feed->Post("Red", "VEHICLE DESTROYED");
    SceneObject* doomed = feed->Post("Red", "AMMO IGNITED");
    SceneObject* third = feed->Post("Red", "CREW HIT");
    feed->StartShowing();
    rt.RunSeconds(0.25);
    SceneObject* late = feed->Post("Orange", "VEHICLE DAMAGED");
    // Something else removes a line while the run waits: the run skips it and carries on.
    scene().Destroy(doomed);
    rt.RunSeconds(2.0);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_TRUE(third->ActiveSelf()) << "a line removed elsewhere stopped the lines after it";
    EXPECT_FALSE(late->ActiveSelf()) << "a line posted during a run was shown by that run";

    // The next run drops the removed line from the list and shows the late one.
    feed->StartShowing();
    EXPECT_EQ(feed->spawnedLines.size(), 3u);
    rt.RunSeconds(1.6);
    EXPECT_TRUE(late->ActiveSelf());
}

TEST_F(KillFeedTest, ClearingRemovesEveryLineAndLeavesNothingToShow) {
    feed->ClearLines();  // an empty feed: nothing happens
    EXPECT_TRUE(feed->spawnedLines.empty());

    std::vector<Handle<SceneObject>> lines;
    for (const char* m : {"ENGINE DESTROYED", "AMMO IGNITED"})
        lines.push_back(feed->Post("Red", m)->Self());
    feed->ClearLines();
    EXPECT_TRUE(feed->spawnedLines.empty());
    rt.RunFrames(1);
    for (auto& l : lines)
        EXPECT_FALSE(l) << "an old drone's line survived into the next drone's feed";

    // With nothing posted a run ends at once instead of waiting around.
    size_t before = rt.ActiveRoutineCount();
    feed->StartShowing();
    EXPECT_EQ(rt.ActiveRoutineCount(), before) << "a run over an empty feed kept running";
}

TEST_F(KillFeedTest, LinesAreColouredByTheirColourName) {
    const Vec4 white{1, 1, 1, 1};
    struct Case {
        const char* color;
        bool keepsTemplate;
        Vec4 bottom;
    };
    const Case cases[] = {
        {"Yellow", false, {1, 0.9244514f, 0.3726415f, 1}},
        {"Orange", false, {1, 0.3851054f, 0, 1}},
        {"Red", false, {1, 0, 0.009498596f, 1}},
        {"White", true, {}},
        {"red", true, {}},  // names are compared exactly
        {"", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("colour \"") + c.color + "\"");
        SceneObject* line = feed->Post(c.color, "ENGINE DESTROYED");
        ASSERT_NE(line, nullptr);
        auto* label = line->Get<TextLabel>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, "ENGINE DESTROYED");
        EXPECT_TRUE(label->useGradient);
        Vec4 top = c.keepsTemplate ? kTemplateTop : white;
        Vec4 bottom = c.keepsTemplate ? kTemplateBottom : c.bottom;
        EXPECT_EQ(label->gradientTopLeft, top);
        EXPECT_EQ(label->gradientTopRight, top);
        EXPECT_EQ(label->gradientBottomLeft, bottom);
        EXPECT_EQ(label->gradientBottomRight, bottom);
    }
    // Posting fills the copies, never the template every later line is made from.
    auto* templ = feed->feedElement->Get<TextLabel>();
    EXPECT_EQ(templ->text, "TEMPLATE");
    EXPECT_EQ(templ->gradientBottomLeft, kTemplateBottom);
}

TEST_F(KillFeedTest, AFeedWithoutALineTemplatePostsNothing) {
    feed->feedElement.Reset();
    LogCapture log;
    EXPECT_EQ(feed->Post("Red", "SOLDIER ELIMINATED"), nullptr);
    EXPECT_TRUE(feed->spawnedLines.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SOLDIER ELIMINATED"));
}

}  // namespace
}  // namespace modestest
