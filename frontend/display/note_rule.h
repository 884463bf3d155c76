// The short notes over the game's picture ("State 3 saved", "Paused"): a brief note goes after
// BriefNoteTime; a lasting one stays until another lasting one or an empty text replaces it, and
// shows while no brief note does. The window keeps the timer; this decides what shows and when
// the timer runs.
#pragma once

#include <chrono>
#include <string>

class NoteRule {
public:
    static constexpr std::chrono::milliseconds BriefNoteTime{2000};

    // What the window does with its brief-note timer after a note.
    enum class Timer { Untouched, Start, Stop };

    // A brief note starts the timer afresh (an empty one ends the brief note and stops it); a
    // lasting note leaves the timer alone.
    Timer Show(std::string text, bool lasting) {
        if (lasting) {
            Lasting = std::move(text);
            return Timer::Untouched;
        }
        Brief = std::move(text);
        return Brief.empty() ? Timer::Stop : Timer::Start;
    }
    // The brief note's time is up.
    void BriefTimeUp() { Brief.clear(); }
    const std::string& Shown() const { return Brief.empty() ? Lasting : Brief; }

private:
    std::string Brief, Lasting;
};
