#include "ui/key_map.h"

#include "core/machine.h"

uint8_t MouseSwitchMask = 0;

bool ApplyKeyDown(int virtualKey) {
    using namespace VirtualKey;
    switch (virtualKey) {
    case Left: Machine.SwchaInput &= 0xBF; break;
    case Up: Machine.SwchaInput &= 0xEF; break;
    case Right: Machine.SwchaInput &= 0x7F; break;
    case Down: Machine.SwchaInput &= 0xDF; break;
    case W: Machine.SwchaInput &= 0xFE; break;
    case S: Machine.SwchaInput &= 0xFD; break;
    case A: Machine.SwchaInput &= 0xFB; break;
    case D: Machine.SwchaInput &= 0xF7; break;
    case Space: Machine.Inpt4Input = 0x00; break;
    case Ctrl: Machine.Inpt5Input = 0x00; break;
    case F1: Machine.SwchbInput &= 0xFE; break;
    case F2: Machine.SwchbInput &= 0xFD; break;
    case F3: Machine.SwchbInput ^= 0x08; break;
    case F4: Machine.SwchbInput ^= 0x40; break;
    case F5: Machine.SwchbInput ^= 0x80; break;
    case Escape: return true;
    default: break;
    }
    return false;
}

bool ApplyKeyUp(int virtualKey) {
    using namespace VirtualKey;
    switch (virtualKey) {
    case Left: Machine.SwchaInput |= 0x40; break;
    case Up: Machine.SwchaInput |= 0x10; break;
    case Right: Machine.SwchaInput |= 0x80; break;
    case Down: Machine.SwchaInput |= 0x20; break;
    case W: Machine.SwchaInput |= 0x01; break;
    case S: Machine.SwchaInput |= 0x02; break;
    case A: Machine.SwchaInput |= 0x04; break;
    case D: Machine.SwchaInput |= 0x08; break;
    case Space: Machine.Inpt4Input = 0x80; break;
    case Ctrl: Machine.Inpt5Input = 0x80; break;
    case F1: Machine.SwchbInput |= 0x01; break;
    case F2: Machine.SwchbInput |= 0x02; break;
    default: break;
    }
    return false;
}

void ApplyMouseDown(int x, int y, int clientWidth, int clientHeight) {
    MouseSwitchMask = 0;
    if (y >= clientHeight / 10)
        return;
    if (x < (clientWidth - 12) / 5 + 8) {
        Machine.SwchbInput &= 0xFE;
        MouseSwitchMask = 1;
    } else if (x < (2 * (clientWidth - 12)) / 5 + 8) {
        Machine.SwchbInput &= 0xFD;
        MouseSwitchMask = 2;
    }
}

void ApplyMouseUp() { Machine.SwchbInput |= MouseSwitchMask; }
