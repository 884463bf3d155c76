// Where the chips' register images lie in the AddressSpace, by the registers' hardware names:
// the addresses a program writes and reads (and Measure::TiaWrite names). The bus decodes every
// mirror of a register to one handler; these are the addresses at which the handlers keep their
// image bytes.
#pragma once

#include <cstdint>

// TIA write registers, 0x00-0x2C: the image byte is the last value written (masked for PF0 and
// the audio registers); the strobes store nothing, HMCLR and CXCLR store zeros elsewhere.
inline constexpr uint16_t VSYNC = 0x00, VBLANK = 0x01, WSYNC = 0x02, RSYNC = 0x03;
inline constexpr uint16_t NUSIZ0 = 0x04, NUSIZ1 = 0x05;
inline constexpr uint16_t COLUP0 = 0x06, COLUP1 = 0x07, COLUPF = 0x08, COLUBK = 0x09;
inline constexpr uint16_t CTRLPF = 0x0A, REFP0 = 0x0B, REFP1 = 0x0C;
inline constexpr uint16_t PF0 = 0x0D, PF1 = 0x0E, PF2 = 0x0F;
inline constexpr uint16_t RESP0 = 0x10, RESP1 = 0x11, RESM0 = 0x12, RESM1 = 0x13, RESBL = 0x14;
inline constexpr uint16_t AUDC0 = 0x15, AUDC1 = 0x16, AUDF0 = 0x17, AUDF1 = 0x18;
inline constexpr uint16_t AUDV0 = 0x19, AUDV1 = 0x1A;
inline constexpr uint16_t GRP0 = 0x1B, GRP1 = 0x1C, ENAM0 = 0x1D, ENAM1 = 0x1E, ENABL = 0x1F;
inline constexpr uint16_t HMP0 = 0x20, HMP1 = 0x21, HMM0 = 0x22, HMM1 = 0x23, HMBL = 0x24;
inline constexpr uint16_t VDELP0 = 0x25, VDELP1 = 0x26, VDELBL = 0x27;
inline constexpr uint16_t RESMP0 = 0x28, RESMP1 = 0x29;
inline constexpr uint16_t HMOVE = 0x2A, HMCLR = 0x2B, CXCLR = 0x2C;
inline constexpr uint16_t TiaWriteRegisterCount = CXCLR + 1;

// TIA read registers: the images of the collision reads (each read's value), the paddle latches
// and the fire buttons. Each image address is also a mirror of its read register (the TIA reads
// decode address & 0x0F), so a program may read the register there too.
inline constexpr uint16_t CXM0P = 0x30, CXM1P = 0x31, CXP0FB = 0x32, CXP1FB = 0x33;
inline constexpr uint16_t CXM0FB = 0x34, CXM1FB = 0x35, CXBLPF = 0x36, CXPPMM = 0x37;
inline constexpr uint16_t INPT0 = 0x38, INPT1 = 0x39, INPT2 = 0x3A, INPT3 = 0x3B;
inline constexpr uint16_t INPT4 = 0x3C, INPT5 = 0x3D;
inline constexpr uint16_t TiaReadAddressMask = 0x0F;

// RIOT: the port images (what reads of SWCHA and SWCHB return), INTIM (no image: it reads the
// timer count), the TIMINT image, and the images of the last value written to each timer
// register, at their 0x294-0x297 addresses also when written through 0x284-0x287.
inline constexpr uint16_t SWCHA = 0x280, SWACNT = 0x281, SWCHB = 0x282, SWBCNT = 0x283;
inline constexpr uint16_t INTIM = 0x284, TIMINT = 0x285;
inline constexpr uint16_t TIM1T = 0x294, TIM8T = 0x295, TIM64T = 0x296, T1024T = 0x297;

// The 6507's vectors in the cartridge window, low byte first.
inline constexpr uint16_t ResetVector = 0x1FFC;
inline constexpr uint16_t BreakVector = 0x1FFE;
