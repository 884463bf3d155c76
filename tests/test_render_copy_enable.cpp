#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_render_support.h"
#include "tia/video/renderer.h"

namespace {

using namespace render_test;

enum : uint8_t { Txs = 0x9A, Php = 0x08 };

constexpr uint8_t Bk = 0x02, P0Colour = 0x1E, P1Colour = 0x2E;

struct Case {
    const char* What;
    std::vector<uint8_t> Code; // run after 12 NOPs, which fill the blank
    uint8_t Colour;
    int Last; // the copy shows on pixels 100 to Last
};

class CopyEnabledInTheLine : public RenderFixture, public testing::WithParamInterface<Case> {};

// Every copy lies at pixel 100 and is disabled when the line starts; an instruction in the
// visible part enables one, by a store or by PHP through the stack page onto the TIA.
TEST_P(CopyEnabledInTheLine, Draws) {
    const Case& c = GetParam();
    Write(COLUBK, Bk);
    Write(COLUP0, P0Colour);
    Write(COLUP1, P1Colour);
    TiaState& t = Machine.Tia;
    t.Player[0].Position = t.Missile[0].Position = t.Player[1].Position = t.Missile[1].Position = 100;
    t.Player[0].OldGraphics = 0xFF;
    LoadNops(0x1000, 12);
    std::memcpy(AddressSpace + 0x100C, c.Code.data(), c.Code.size());
    const uint8_t tail[] = {StaZp, WSYNC};
    std::memcpy(AddressSpace + 0x100C + c.Code.size(), tail, sizeof tail);
    Machine.Cpu.PC = 0x1000;
    EXPECT_EQ(RenderScanline(), StatusWsync);
    for (int x = 0; x < VisiblePixels; ++x)
        EXPECT_EQ(LineBuffer[x], x >= 100 && x <= c.Last ? c.Colour : Bk) << "pixel " << x;
}

INSTANTIATE_TEST_SUITE_P(
    Renderer, CopyEnabledInTheLine,
    testing::Values(Case{"StaGrp0", {LdaImm, 0xFF, StaZp, GRP0}, P0Colour, 107},
                    Case{"StaVdelp0", {LdaImm, 0x01, StaZp, VDELP0}, P0Colour, 107}, // old GRP0
                    Case{"StaEnam1", {LdaImm, 0x02, StaZp, ENAM1}, P1Colour, 100},
                    Case{"PhpOntoEnam0", {LdxImm, ENAM0, Txs, LdaImm, 0x00, Php}, P0Colour, 100}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.What; });

} // namespace
