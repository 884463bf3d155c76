// What a run shows around the picture: the caption's marks only during a run, notes, and the
// once-a-second report with the stream's line when the output has figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/session/run_display.h"
#include "session_fakes.h"

namespace {

using namespace session_fakes;
using std::chrono::milliseconds;

struct StatsSound : SessionSound {
    bool HasStats = false;
    SoundCreated Create() override { return {true}; }
    void Play() override {}
    void Stop() override {}
    const char* Submit(std::span<const uint8_t>) override { return nullptr; }
    void Release() override {}
    bool Stats(SoundStats& stats) const override {
        // The figures are filled in even when the answer is false, so a report that ignored the
        // result would show the stream's line too early.
        stats = {37, 2, 5};
        return HasStats;
    }
};

class RunDisplayTest : public ::testing::Test {
protected:
    FakeWindows Windows;
    FakeEvents Events;
    StatsSound Sound;
    // Declared last, because members are built in order and the display is constructed from the
    // three fakes above.
    RunDisplay Display{Windows, Events, Sound};
};

TEST_F(RunDisplayTest, TheCaptionsMarksApplyOnlyDuringARun) {
    Display.SetCaption("Kernel");
    struct Case {
        bool Running, Paused, Muted;
        const char* Shown;
    };
    // The first case sets both marks without a run, and neither may show.
    for (const Case& c : {Case{false, true, true, "Kernel"}, Case{true, false, false, "Kernel"},
                          Case{true, true, false, "Kernel (paused)"}, Case{true, false, true, "Kernel (muted)"},
                          Case{true, true, true, "Kernel (paused) (muted)"}}) {
        Display.ShowCaption(c.Running, c.Paused, c.Muted);
        EXPECT_EQ(Windows.Caption(), c.Shown);
    }
    // The last case showed both marks, yet the stored caption must still come back without them.
    EXPECT_EQ(Display.PlainCaption(), "Kernel");
    Display.ClearNotes();
    // The whole list is compared, so this also shows that the caption calls left no notes.
    EXPECT_EQ(Windows.Notes, (std::vector<std::string>{" (lasting)", ""}));
}

TEST_F(RunDisplayTest, TheReportCountsTheFramesSinceTheLastAndAddsTheStreamsLine) {
    Display.StartReports(false);
    EXPECT_FALSE(Events.Reporting); // not asked for
    Display.StartReports(true);
    EXPECT_TRUE(Events.Reporting);
    Display.CountFrames(30);
    // The clock is moved by hand and the timer called directly: 30 frames in 0.5 s give 60.0.
    Events.Clock += milliseconds(500);
    Display.ReportTimerTimer();
    Sound.HasStats = true;
    Display.CountFrames(60);
    // Again 60 frames in 1 s give 60.0; a count kept from before would give 90.0, a start time
    // kept 40.0.
    Events.Clock += milliseconds(1000);
    Display.ReportTimerTimer();
    EXPECT_EQ(Events.Reports, (std::vector<std::string>{"fps=60.0", "fps=60.0", "sound queued_ms=37 underruns=2 skips=5"}));
    Display.StopReports();
    EXPECT_FALSE(Events.Reporting);
}

} // namespace
