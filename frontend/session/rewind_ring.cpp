/*
 * Keeps machine snapshots in a fixed ring: Push moves Newest forward and StepBack moves it back,
 * while Count limits how far back it can go.
 */
#include "frontend/session/rewind_ring.h"

RewindRing::RewindRing(std::size_t frames) : Entries(frames) {}

void RewindRing::Push(const RewindFrame& frame) {
    if (Entries.empty()) return;
    Newest = Count == 0 ? 0 : (Newest + 1) % Entries.size();
    if (Count < Entries.size()) ++Count;
    Console::TakeSnapshot(Entries[Newest].Snapshot);
    Entries[Newest].Frame = frame;
}

bool RewindRing::StepBack(RewindFrame& frame) {
    if (Count < 2) return false;
    // The size is added first because the index is unsigned: in a ring of 4, 0 steps back to 3.
    Newest = (Newest + Entries.size() - 1) % Entries.size();
    --Count;
    Console::RestoreSnapshot(Entries[Newest].Snapshot);
    frame = Entries[Newest].Frame;
    return true;
}
