/*
 * Keeps the machine's latest snapshots with their inputs in a circle of fixed size, overwriting
 * the oldest once full.
 */
#include "frontend/rewind_ring.h"

RewindRing::RewindRing(std::size_t frames) : Entries(frames) {}

void RewindRing::Push(const ConsoleInputs& inputs) {
    if (Entries.empty()) return;
    Newest = Count == 0 ? 0 : (Newest + 1) % Entries.size();
    if (Count < Entries.size()) ++Count;
    Console::TakeSnapshot(Entries[Newest].Snapshot);
    Entries[Newest].Inputs = inputs;
}

bool RewindRing::StepBack(ConsoleInputs& inputs) {
    if (Count < 2) return false;
    // Adding the size first keeps the unsigned index from underflowing: with 5 entries, 0 steps
    // back to 4.
    Newest = (Newest + Entries.size() - 1) % Entries.size();
    --Count;
    Console::RestoreSnapshot(Entries[Newest].Snapshot);
    inputs = Entries[Newest].Inputs;
    return true;
}
