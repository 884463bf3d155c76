// The eight bank-switching schemes. Each serves reads and writes of the cartridge area alike:
// a is the 13-bit address (0x1000-0x1FFF, or 0x3F for a write to that TIA address), d the value
// written (on a read, the window byte at a). A read yields the window byte as it was before any
// switch that the access causes.
#pragma once

#include "internal/boundary.h"

#include <array>
#include <cstdint>

#include "tenbrook/console.h"

uint8_t BankNone(uint32_t a, uint8_t d);
uint8_t BankF8(uint32_t a, uint8_t d);
uint8_t BankF6(uint32_t a, uint8_t d);
uint8_t BankF8SC(uint32_t a, uint8_t d);
uint8_t BankF6SC(uint32_t a, uint8_t d);
uint8_t BankFA(uint32_t a, uint8_t d);
uint8_t BankE0(uint32_t a, uint8_t d);
uint8_t Bank3F(uint32_t a, uint8_t d);

// The TIA address whose writes the bus also hands to the scheme; only Bank3F acts on it.
inline constexpr uint32_t Bank3FSwitchAddress = 0x3F;
inline constexpr uint8_t OpcodeStaZeroPage = 0x85;

using SchemeHandler = uint8_t (*)(uint32_t a, uint8_t d);
// The handler of each scheme, in the order of CartridgeSchemes.
inline constexpr std::array<SchemeHandler, CartridgeSchemeCount> SchemeHandlers{
    BankNone, BankF8, BankF6, BankF8SC, BankF6SC, BankFA, BankE0, Bank3F};
// The handler of a scheme.
constexpr SchemeHandler HandlerOf(CartridgeScheme scheme) { return SchemeHandlers[static_cast<std::size_t>(scheme)]; }
// The scheme whose handler this is (None for one that is not a scheme's).
CartridgeScheme SchemeOf(SchemeHandler handler);
