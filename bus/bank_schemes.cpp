/*
 * Each scheme returns the AddressSpace byte at a and ignores the data byte, so a write through
 * BusWrite stores nothing. Bank3F also masks a to 13 bits before indexing.
 */
#include "bus/bank_schemes.h"

#include "core/machine.h"

// Placeholder: only the plain window until the schemes land.
uint8_t BankNone(uint32_t a, uint8_t) { return AddressSpace[a]; }
uint8_t BankF8(uint32_t a, uint8_t) { return AddressSpace[a]; }
uint8_t BankF6(uint32_t a, uint8_t) { return AddressSpace[a]; }
uint8_t BankF8SC(uint32_t a, uint8_t) { return AddressSpace[a]; }
uint8_t BankF6SC(uint32_t a, uint8_t) { return AddressSpace[a]; }
uint8_t BankFA(uint32_t a, uint8_t) { return AddressSpace[a]; }
uint8_t BankE0(uint32_t a, uint8_t) { return AddressSpace[a]; }
uint8_t Bank3F(uint32_t a, uint8_t) { return AddressSpace[a & 0x1FFF]; }
