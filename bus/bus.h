// Data reads and writes of the 6507, decoded on A12, A9 and A7 like the console.
#pragma once

#include <cstdint>

using TiaWriteHandler = void (*)(uint8_t value);
using TiaReadHandler = uint8_t (*)();
using RiotWriteHandler = void (*)(uint8_t value);
using RiotReadHandler = uint8_t (*)();

extern const TiaWriteHandler TiaWriteTable[45]; // indexed by address & 0x3F, 0x00-0x2C
extern const TiaReadHandler TiaReadTable[16];   // indexed by address & 0x0F
extern const RiotWriteHandler RiotWriteTable[32]; // indexed by address & 0x1F
extern const RiotReadHandler RiotReadTable[8];    // indexed by address & 0x07

// What INPT2, INPT3 and TIA read addresses 0x0E/0x0F return.
inline constexpr uint8_t UndefinedTiaRead = 0x00;

uint8_t BusRead(uint32_t address);
void BusWrite(uint32_t address, uint8_t value);
uint8_t BusReadZeroPage(uint32_t address);                 // address < 0x100
void BusWriteZeroPage(uint32_t address, uint8_t value);    // address < 0x100
