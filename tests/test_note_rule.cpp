// The rule of the notes over the picture: which note shows, and what the brief note's timer does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/display/note_rule.h"

namespace {

using Timer = NoteRule::Timer;

TEST(NoteRule, ABriefNoteShowsOverTheLastingOneUntilItsTimeIsUp) {
    struct Step {
        const char* Text; // nullptr: the brief note's time is up
        bool Lasting;
        Timer Expected;
        const char* Shown;
    };
    const Step steps[] = {
        {"Paused", true, Timer::Untouched, "Paused"},
        {"State 1 saved", false, Timer::Start, "State 1 saved"},
        {"Slot 2", false, Timer::Start, "Slot 2"},        // a new brief note starts the timer afresh
        {"Muted", true, Timer::Untouched, "Slot 2"},       // the brief one still shows
        {nullptr, false, Timer::Untouched, "Muted"},       // then the lasting one
        {"State 2 loaded", false, Timer::Start, "State 2 loaded"},
        {"", false, Timer::Stop, "Muted"},                 // an empty brief note ends the brief one
        {"", true, Timer::Untouched, ""},                  // an empty lasting note takes it away
        {nullptr, false, Timer::Untouched, ""},            // a late time-up changes nothing
    };
    NoteRule notes;
    EXPECT_EQ(notes.Shown(), "");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Text ? step.Text : "(time up)");
        if (step.Text) EXPECT_EQ(notes.Show(step.Text, step.Lasting), step.Expected);
        else notes.BriefTimeUp();
        EXPECT_EQ(notes.Shown(), step.Shown);
    }
    EXPECT_EQ(NoteRule::BriefNoteTime.count(), 2000);
}

} // namespace
