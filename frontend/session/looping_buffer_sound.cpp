/*
 * Passes each sound call on to LoopingSound and keeps no state of its own: Create is ready when no
 * failure text comes back, and Release without a buffer does nothing.
 */
#include "frontend/session/looping_buffer_sound.h"

#include "tenbrook/looping_sound.h"

SoundCreated LoopingBufferSound::Create() {
    const char* failure = LoopingSound::Create();
    return {failure == nullptr, failure};
}

void LoopingBufferSound::Play() { LoopingSound::Play(); }
void LoopingBufferSound::Stop() { LoopingSound::Stop(); }
const char* LoopingBufferSound::Submit(std::span<const uint8_t> samples) { return LoopingSound::Submit(samples); }

void LoopingBufferSound::Release() {
    if (LoopingSound::Exists()) LoopingSound::Release();
}
