// The eight bank-switching schemes. Each serves reads and writes of the cartridge area alike:
// a is the 13-bit address, d the value written (on a read, the window byte at a).
#pragma once

#include <cstdint>

uint8_t BankNone(uint32_t a, uint8_t d);
uint8_t BankF8(uint32_t a, uint8_t d);
uint8_t BankF6(uint32_t a, uint8_t d);
uint8_t BankF8SC(uint32_t a, uint8_t d);
uint8_t BankF6SC(uint32_t a, uint8_t d);
uint8_t BankFA(uint32_t a, uint8_t d);
uint8_t BankE0(uint32_t a, uint8_t d);
uint8_t Bank3F(uint32_t a, uint8_t d);
