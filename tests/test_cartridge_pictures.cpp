// Pictures and collision bytes of our test cartridges, predicted from the layouts documented in
// cartridges/*.asm and the TIA's rules for playfield bits, object placement, copies and priority.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "bus/register_addresses.h"
#include "frontend/input/key_map.h"
#include "test_carts_support.h"

namespace {

using namespace carts_test;

// --- Frame layout shared by every cartridge.

class EveryCartridge : public CartridgeRun, public ::testing::WithParamInterface<const char*> {};

// The first frame is run unchecked because it starts at the reset vector and not at a frame
// boundary. The row checks then read the surface as frame 6 left it: 40 blank rows, 192 picture
// rows and 30 blank rows make the 262.
TEST_P(EveryCartridge, Runs262LineFramesWithBlankedSyncBlankAndOverscan) {
    Start(GetParam());
    Frame(); // from the reset vector to the first VSYNC
    for (int frame = 2; frame <= 6; ++frame) {
        ASSERT_EQ(Frame(), StatusFrameEnd) << "frame " << frame;
        ASSERT_EQ(LastFrame.Lines, 262) << "frame " << frame;
    }
    for (int row = 0; row < 40; ++row) ExpectBlankRow(row);
    for (int row = 232; row < 262; ++row) ExpectBlankRow(row);
}

// A display converts only the rows a frame flags: they must be exactly the rows whose bytes changed.
TEST_P(EveryCartridge, EachFrameFlagsExactlyTheRowsWhoseBytesItChanged) {
    Start(GetParam());
    static uint8_t before[SurfaceHeight][SurfaceWidth];
    for (int frame = 1; frame <= 90; ++frame) {
        // The copy has to be taken before Frame(), which draws into the same surface. Frame 1 is
        // compared with the zeros that SetUp put there.
        std::memcpy(before, surface.Pixels, sizeof before);
        Frame();
        ASSERT_EQ(LastFrame.ChangedRows.size(), static_cast<std::size_t>(SurfaceHeight));
        for (int row = 0; row < SurfaceHeight; ++row) {
            const bool differs = std::memcmp(before[row], surface.Pixels[row], SurfaceWidth) != 0;
            // Equality checks both directions: a changed row without a flag would stay stale on a
            // display, and a flagged row without a change is wasted work.
            ASSERT_EQ(LastFrame.ChangedRows[static_cast<std::size_t>(row)] != 0, differs)
                << "frame " << frame << " row " << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cartridges, EveryCartridge,
                         ::testing::Values("playfield", "objects", "collide", "kernel", "game"));

// --- playfield.asm: 12 bands of 16 rows from row 40, the first row of each blanked.

struct PlayfieldBits {
    uint8_t Pf0, Pf1, Pf2;
};

// The 20 four-pixel groups of one half, leftmost first: PF0 bits 4-7, PF1 bits 7-0, PF2 bits 0-7.
std::array<bool, 20> Groups(PlayfieldBits p) {
    std::array<bool, 20> g{};
    // The shift binds tighter than &, so this takes one bit per group. With {0x30, 0xC1, 0x0B},
    // PF0 lights groups 0 and 1, PF1 lights 4, 5 and 11, and PF2 lights 12, 13 and 15.
    for (int i = 0; i < 4; ++i) g[i] = p.Pf0 >> (4 + i) & 1;
    for (int i = 0; i < 8; ++i) g[4 + i] = p.Pf1 >> (7 - i) & 1;
    for (int i = 0; i < 8; ++i) g[12 + i] = p.Pf2 >> i & 1;
    return g;
}

constexpr uint8_t ScoreP0 = 0x46, ScoreP1 = 0xC8;

// Predicts one line that holds only playfield and background. Just bits 0 (reflect) and 1 (score
// colours) of ctrlpf are used, so band 7's 0x35 counts as plain reflection in colupf.
void PlayfieldLine(uint8_t (&line)[160], PlayfieldBits left, PlayfieldBits right, uint8_t ctrlpf,
                   uint8_t colubk, uint8_t colupf) {
    const auto l = Groups(left);
    auto r = Groups(right);
    // Reversal puts group 19 at pixel 80 and group 0 at pixels 156-159, so the right half mirrors
    // the left when both hold the same bits.
    if (ctrlpf & 1) std::reverse(r.begin(), r.end());
    for (int x = 0; x < 160; ++x) {
        const bool on = x < 80 ? l[x / 4] : r[(x - 80) / 4];
        const uint8_t pf = (ctrlpf & 2) ? (x < 80 ? ScoreP0 : ScoreP1) : colupf;
        line[x] = on ? pf : colubk;
    }
}

class PlayfieldCartridge : public CartridgeRun {
protected:
    // The base SetUp must come first: it clears the machine and the surface, which would otherwise
    // undo the start. The tests then look at the picture left by the third frame.
    void SetUp() override {
        CartridgeRun::SetUp();
        Start("playfield");
        Frames(3);
    }
    static int BandRow(int band) { return 40 + 16 * band; }
};

// The band number is stored with the data because the table has gaps: bands 8 and 10 change
// colours within a line or from row to row and have tests of their own.
struct PlayfieldBand {
    int Band;
    PlayfieldBits Left, Right;
    uint8_t Ctrlpf, Colubk, Colupf;
};

TEST_F(PlayfieldCartridge, BandsShowTheirPlayfieldBitsDoubledRepeatedReflectedAndInScoreColours) {
    // The bits of pattern are asymmetric within each register, so a reversed bit order would show.
    // The bits of edges light groups 0, 4, 11, 12 and 19, next to the borders between registers
    // and halves.
    const PlayfieldBits pattern{0x30, 0xC1, 0x0B}, edges{0x10, 0x81, 0x81};
    const PlayfieldBand bands[] = {
        {0, {0, 0, 0}, {0, 0, 0}, 0x00, 0x84, 0x1E},
        {1, pattern, pattern, 0x00, 0x02, 0x1E},
        {2, pattern, pattern, 0x01, 0x04, 0x2C},
        {3, pattern, pattern, 0x02, 0x06, 0x3A},
        {4, pattern, pattern, 0x03, 0x08, 0x3A},
        {5, {0xF0, 0xFF, 0xFF}, {0xF0, 0xFF, 0xFF}, 0x00, 0x9A, 0x36},
        {6, edges, edges, 0x00, 0xA2, 0x5E},
        {7, edges, edges, 0x35, 0xB2, 0x6E},
        {9, pattern, {0xC0, 0x18, 0xA0}, 0x00, 0x72, 0x0C},
        {11, {0, 0, 0}, {0, 0, 0}, 0x00, 0x0E, 0x1E},
    };
    for (const PlayfieldBand& b : bands) {
        SCOPED_TRACE(b.Band);
        uint8_t line[160];
        PlayfieldLine(line, b.Left, b.Right, b.Ctrlpf, b.Colubk, b.Colupf);
        ExpectBlankRow(BandRow(b.Band));
        for (int row = BandRow(b.Band) + 1; row < BandRow(b.Band) + 16; ++row) ExpectRow(row, line);
    }
}

TEST_F(PlayfieldCartridge, BackgroundStoresInTheLineTakeEffectFromTheNextFourPixelGroup) {
    // Stores ending at cycles 42 and 51 run at pixels 57 and 84.
    uint8_t line[160];
    // Pixel 57 lies inside the group 56-59, so the first new colour waits until 60. Pixel 84
    // already starts a group, so the second one shows at once.
    for (int x = 0; x < 160; ++x) line[x] = x < 60 ? 0x44 : x < 84 ? 0xC6 : 0x1C;
    for (int row = BandRow(8) + 1; row < BandRow(8) + 16; ++row) ExpectRow(row, line);
}

TEST_F(PlayfieldCartridge, PlayfieldColourWrittenEveryLineChangesEveryRow) {
    for (int k = 1; k < 16; ++k) {
        uint8_t line[160];
        // The colour falls by 0x10 per row, from 0xF8 at k = 1 to 0x18 at k = 15. PF1 alone is
        // full, which lights pixels 16-47 and 96-127. Row 0 of the band is left out because it is
        // blanked.
        PlayfieldLine(line, {0, 0xFF, 0}, {0, 0xFF, 0}, 0x00, 0x06,
                      static_cast<uint8_t>((16 - k) * 16 + 8));
        ExpectRow(BandRow(10) + k, line);
    }
}

// --- objects.asm: 8 bands of 24 rows from row 40; rows 2-23 of each band are drawn.

constexpr uint8_t Background = 0x02, ColourP0 = 0x1A, ColourP1 = 0x86, ColourPf = 0x5C;

// Start pixel of a player whose reset store ends at the given CPU cycle. The beam covers three
// pixels per cycle, so cycle 30 gives 27; cycles up to 21 give pixel 0.
constexpr int PlayerAt(int cycle) { return std::max(0, 3 * cycle - 63); }
// Missiles and the ball start one pixel further left than a player reset at the same cycle: cycle
// 30 gives 26.
constexpr int MissileAt(int cycle) { return std::max(0, 3 * cycle - 64); }

// The defaults describe a single copy at normal width. Spacing is counted from the start of one
// copy to the start of the next, not from its end.
struct Player {
    int Start;
    uint8_t Graphics; // as drawn, reflection already applied
    int PixelWidth = 1, Copies = 1, Spacing = 0;
};
struct Bar {
    int Start, Width, Copies = 1, Spacing = 0;
};

void Paint(uint8_t (&line)[160], int start, int width, uint8_t colour) {
    // Pixels past 159 are dropped, not carried over to the left edge. A caller that expects an
    // object to wrap must reduce its start modulo 160 itself.
    for (int x = start; x < start + width && x < 160; ++x) line[x] = colour;
}
// Bit 7 is the leftmost pixel. Clear bits paint nothing, so whatever was painted earlier stays
// visible through the gaps of the sprite.
void PaintPlayer(uint8_t (&line)[160], const Player& p, uint8_t colour) {
    for (int copy = 0; copy < p.Copies; ++copy)
        for (int bit = 0; bit < 8; ++bit)
            if (p.Graphics >> (7 - bit) & 1)
                Paint(line, p.Start + copy * p.Spacing + bit * p.PixelWidth, p.PixelWidth, colour);
}
void PaintBar(uint8_t (&line)[160], const Bar& b, uint8_t colour) {
    for (int copy = 0; copy < b.Copies; ++copy) Paint(line, b.Start + copy * b.Spacing, b.Width, colour);
}

// A line without playfield, painted back to front: ball, player 1 and missile 1, player 0 and missile 0.
struct ObjectLine {
    std::vector<Player> P0 = {}, P1 = {};
    std::vector<Bar> M0 = {}, M1 = {}, Ball = {};
    // Later paint covers earlier paint, so the order of these loops is the priority order.
    // Changing it changes the expected colour wherever objects overlap.
    void Render(uint8_t (&line)[160]) const {
        std::fill(std::begin(line), std::end(line), Background);
        for (const Bar& b : Ball) PaintBar(line, b, ColourPf);
        for (const Bar& m : M1) PaintBar(line, m, ColourP1);
        for (const Player& p : P1) PaintPlayer(line, p, ColourP1);
        for (const Bar& m : M0) PaintBar(line, m, ColourP0);
        for (const Player& p : P0) PaintPlayer(line, p, ColourP0);
    }
};

class ObjectsCartridge : public CartridgeRun {
protected:
    void SetUp() override {
        CartridgeRun::SetUp();
        Start("objects");
        Frames(3);
    }
    // k = 1 is the third row of the band and k = 22 its last: band 0 draws rows 42-63, and band 7
    // ends at row 231, the last picture row.
    static int DrawnRow(int band, int k) { return 41 + 24 * band + k; } // k = 1..22
    void ExpectBand(int band, const ObjectLine& objects) {
        SCOPED_TRACE(band);
        ExpectBlankRow(40 + 24 * band);
        ExpectBlankRow(41 + 24 * band);
        uint8_t line[160];
        objects.Render(line);
        for (int k = 1; k <= 22; ++k) ExpectRow(DrawnRow(band, k), line);
    }
};

TEST_F(ObjectsCartridge, PlayersStartWherePlacedAndReflect) {
    // The two patterns are mirror images of each other, and neither is symmetric, so a player
    // drawn in the wrong direction fails. They cover pixels 27-34 and 72-79.
    ExpectBand(0, {.P0 = {{PlayerAt(30), 0xE1}}, .P1 = {{PlayerAt(45), 0x87}}});
}

TEST_F(ObjectsCartridge, CopiesAndWidthsFollowNusiz) {
    // Player 0 appears at 12, 28 and 44, and player 1 at 87, 119 and 151, whose last copy ends at
    // pixel 158, just inside the line.
    ExpectBand(1, {.P0 = {{PlayerAt(25), 0x81, 1, 3, 16}}, .P1 = {{PlayerAt(50), 0xFF, 1, 3, 32}}});
    ExpectBand(2, {.P0 = {{PlayerAt(30), 0xA5, 2}}, .P1 = {{PlayerAt(51), 0xC1, 4}}});
    // Player 0's second copy starts at 47, within player 1's first at 42-49. Their lit pixels
    // interleave without meeting: 47 and 52-54 against 42-44 and 49.
    ExpectBand(7, {.P0 = {{PlayerAt(26), 0x87, 1, 2, 32}}, .P1 = {{PlayerAt(35), 0xE1, 1, 2, 64}}});
}

TEST_F(ObjectsCartridge, MissilesAndBallHaveTheirWidthsAndMissileCopies) {
    // Expected pixels are 26-29 for missile 0, 56-63 and 72-79 for missile 1, and 86-87 for the
    // ball.
    ExpectBand(3, {.M0 = {{MissileAt(30), 4}}, .M1 = {{MissileAt(40), 8, 2, 16}}, .Ball = {{MissileAt(50), 2}}});
}

TEST_F(ObjectsCartridge, HmoveBeforeEachLineMovesObjectsAndWrapsTheBall) {
    ExpectBlankRow(40 + 24 * 4);
    for (int k = 1; k <= 22; ++k) {
        SCOPED_TRACE(k);
        // The moves add up from line to line, so row k shows k of them: player 0 goes right from
        // 27, player 1 left from 117. The ball goes 7 pixels right per line and wraps between k =
        // 14 (154) and k = 15 (161, shown at 1).
        const ObjectLine objects{.P0 = {{PlayerAt(30) + k, 0xC0}},
                                 .P1 = {{PlayerAt(60) - k, 0xC0}},
                                 .Ball = {{(MissileAt(40) + 7 * k) % 160, 2}}};
        uint8_t line[160];
        objects.Render(line);
        ExpectRow(DrawnRow(4, k), line);
    }
}

TEST_F(ObjectsCartridge, VerticalDelayShowsTheGraphicsHeldAtTheLastGrp1Write) {
    // With vertical delay on, a player 0 shows the older copy of its graphics, which the TIA
    // refreshes when GRP1 is written. The 0xFF here is that held value.
    ExpectBand(5, {.P0 = {{PlayerAt(30), 0xFF}}, .P1 = {{PlayerAt(45), 0x81}}});
}

TEST_F(ObjectsCartridge, ResetsInTheBlankGoToPixel0AndAPlayerAtPixel159IsClipped) {
    // Player 0 and the ball both start at 0, but the upper four bits of 0x0F are clear, so the
    // ball stays visible at pixels 0-1 and the player lights 4-7. Only the first of player 1's
    // eight pixels fits.
    ExpectBand(6, {.P0 = {{0, 0x0F}}, .P1 = {{PlayerAt(74), 0xFF}}, .Ball = {{0, 2}}});
    EXPECT_EQ(PlayerAt(74), 159);
}

// --- collide.asm: four tests whose collision registers land in RAM $80-$9F.

enum ObjectId { P0, P1, M0, M1, BL, PF, ObjectCount };
using Spans = std::vector<std::pair<int, int>>; // inclusive pixel ranges

// Both ends belong to a range, so sharing a single pixel counts: 44-51 meets 51-51, while 36-43
// misses 45-52. An object with no ranges overlaps nothing.
bool Overlap(const Spans& a, const Spans& b) {
    for (auto [a0, a1] : a)
        for (auto [b0, b1] : b)
            if (a0 <= b1 && b0 <= a1) return true;
    return false;
}

// The eight registers, CXM0P to CXPPMM, each as (pair for bit 7, pair for bit 6).
struct RegisterPairs {
    ObjectId Bit7[2];
    ObjectId Bit6[2];
    // False only for CXBLPF, which has no second latch. Its Bit6 entry in the table is a filler
    // that must not be evaluated, or bit 6 would be expected as well.
    bool HasBit6 = true;
};
constexpr RegisterPairs Registers[8] = {
    {{M0, P1}, {M0, P0}}, {{M1, P0}, {M1, P1}}, {{P0, PF}, {P0, BL}}, {{P1, PF}, {P1, BL}},
    {{M0, PF}, {M0, BL}}, {{M1, PF}, {M1, BL}}, {{BL, PF}, {BL, PF}, false}, {{P0, P1}, {M0, M1}},
};

// Only bits 7 and 6 are ever set; the rest of each expected byte is zero, so the comparison also
// requires the program to store clean low bits.
std::array<uint8_t, 8> ExpectedRegisters(const std::array<Spans, ObjectCount>& objects) {
    std::array<uint8_t, 8> bytes{};
    for (int r = 0; r < 8; ++r) {
        const RegisterPairs& pairs = Registers[r];
        if (Overlap(objects[pairs.Bit7[0]], objects[pairs.Bit7[1]])) bytes[r] |= 0x80;
        if (pairs.HasBit6 && Overlap(objects[pairs.Bit6[0]], objects[pairs.Bit6[1]])) bytes[r] |= 0x40;
    }
    return bytes;
}

class CollideCartridge : public CartridgeRun {
protected:
    void SetUp() override {
        CartridgeRun::SetUp();
        Start("collide");
        Frames(3);
    }
};

TEST_F(CollideCartridge, RamHoldsTheLatchesOfExactlyTheOverlappingPairs) {
    struct Case {
        const char* Name;
        uint16_t Ram;
        std::array<Spans, ObjectCount> Objects; // P0, P1, M0, M1, BL, PF
    };
    const Case cases[] = {
        {"A", 0x80, {Spans{{36, 51}}, {{45, 52}}, {{26, 26}}, {{86, 93}}, {{140, 140}}, {{60, 63}, {140, 143}}}},
        {"B", 0x88, {Spans{{36, 43}}, {{45, 52}}, {{26, 26}}, {{86, 93}}, {{140, 140}}, {{64, 67}, {144, 147}}}},
        {"C", 0x90, {Spans{{27, 58}}, {{36, 67}}, {{52, 59}}, {{53, 60}}, {{55, 62}}, {{0, 159}}}},
        {"D", 0x98, {Spans{{27, 42}}, {{36, 43}}, {{44, 51}}, {{51, 51}}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // In case A the players share pixels 45-51 and the ball at 140 meets the playfield, so
        // CXPPMM and CXBLPF are 0x80 and the others 0. In case D the players and the two missiles
        // meet, but no missile meets a player: only CXPPMM is set, to 0xC0.
        const auto expected = ExpectedRegisters(c.Objects);
        for (int r = 0; r < 8; ++r) EXPECT_EQ(AddressSpace[c.Ram + r], expected[r]) << "register " << r;
    }
    // The cases cover both ends: nothing latched after CXCLR, and every latch but CXBLPF bit 6.
    for (int r = 0; r < 8; ++r) EXPECT_EQ(AddressSpace[0x88 + r], 0) << r;
    // These literal values do not pass through ExpectedRegisters, so a mistake in the pair table
    // cannot hide in both the prediction and the check.
    for (int r = 0; r < 8; ++r) EXPECT_EQ(AddressSpace[0x90 + r], r == 6 ? 0x80 : 0xC0) << r;
}

TEST_F(CollideCartridge, ObjectsLatchAlsoOnLinesBlankedByVblank) {
    constexpr int testD = 40 + 48 * 3;
    for (int row = testD; row < testD + 48; ++row) ExpectBlankRow(row);
    EXPECT_EQ(AddressSpace[0x9F], 0xC0); // CXPPMM: P0-P1 and M0-M1
    // Without a visible picture in test A, the blank rows above would prove nothing about VBLANK.
    EXPECT_EQ(Pixel(40 + 3 + 10, 36), ColourP0); // test A is drawn: player 0 from pixel 36
}

// --- kernel.asm: the joystick moves player 0, the fire button recolours the background.

class KernelCartridge : public CartridgeRun {
protected:
    static constexpr uint16_t Player0X = 0x81, Player0Pair = 0x82;
    static constexpr uint8_t Player0Colour = 0x1E;

    void SetUp() override {
        CartridgeRun::SetUp();
        Start("kernel");
        Frames(3);
    }
    // Leftmost player-0 pixel on the row of the sprite's full-width line (its fifth pair).
    int Player0Left() const {
        // Line pairs are numbered upwards from the bottom, 95 being the top pair at row 40. With
        // 50 in RAM, the sprite's fifth pair is 54, at row 40 + 2 * 41 = 122. A larger value
        // therefore means a higher sprite.
        const int row = 40 + 2 * (95 - (AddressSpace[Player0Pair] + 4));
        for (int x = 0; x < 160; ++x)
            if (surface.Pixels[row][2 * x] == Player0Colour) return x;
        return -1;
    }
    int CountInPicture(uint8_t colour) const {
        int count = 0;
        // Counts surface pixels, two per TIA pixel, so the whole picture holds 192 * 320 = 61440
        // and the threshold of 20000 is about a third of it.
        for (int row = 40; row < 232; ++row)
            for (int x = 0; x < 320; ++x) count += surface.Pixels[row][x] == colour;
        return count;
    }
};

TEST_F(KernelCartridge, JoystickMovesPlayer0OnePixelOrOnePairPerFrame) {
    struct Step {
        int Key, Dx, Dpair;
    };
    const Step steps[] = {{VirtualKey::Right, 1, 0}, {VirtualKey::Left, -1, 0},
                          {VirtualKey::Up, 0, 1}, {VirtualKey::Down, 0, -1}};
    ASSERT_EQ(Player0Left(), AddressSpace[Player0X] + 3);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Key);
        // Start values are read afresh for each step, so a step is judged by its own movement.
        // Right and Left cancel out, as do Up and Down.
        const int x = AddressSpace[Player0X], pair = AddressSpace[Player0Pair];
        ApplyKeyDown(step.Key);
        Frames(6);
        ApplyKeyUp(step.Key);
        EXPECT_EQ(AddressSpace[Player0X], x + 6 * step.Dx);
        EXPECT_EQ(AddressSpace[Player0Pair], pair + 6 * step.Dpair);
        // Ties the picture to RAM: the counter could be right while the sprite is drawn elsewhere.
        // The leftmost lit pixel lies 3 to the right of the stored position.
        EXPECT_EQ(Player0Left(), AddressSpace[Player0X] + 3);
        Frames(2);
        EXPECT_EQ(AddressSpace[Player0X], x + 6 * step.Dx); // released: it stays
    }
}

TEST_F(KernelCartridge, FireButtonChangesTheBackgroundWhileHeld) {
    EXPECT_GT(CountInPicture(0x90), 20000);
    EXPECT_EQ(CountInPicture(0x42), 0);
    ApplyKeyDown(VirtualKey::Space);
    Frames(2);
    EXPECT_GT(CountInPicture(0x42), 20000);
    // The zero count shows that the old colour has gone from the entire picture, not just from
    // part of it.
    EXPECT_EQ(CountInPicture(0x90), 0);
    ApplyKeyUp(VirtualKey::Space);
    Frames(2);
    EXPECT_EQ(CountInPicture(0x42), 0);
}

} // namespace

// --- game.asm: catching scores, missing costs lives, Game Reset starts again.

class GameCartridge : public CartridgeRun {
protected:
    // RAM cells of the running game. The tests only read them; they influence the game through
    // keys alone.
    static constexpr uint16_t Basket0X = 0x82, AppleX = 0x84, AppleLine = 0x85, Score0 = 0x86,
                              Score1 = 0x87, Lives = 0x88, GroundColour = 0x8D;

    void SetUp() override {
        CartridgeRun::SetUp();
        Start("game");
        Frames(2);
    }
    // One frame with the left joystick pushed towards (or away from) the apple.
    void SteerFrame(bool towards) {
        // The double-width basket covers pixels x + 3 .. x + 18, the apple x + 2 .. x + 5.
        const int target = AddressSpace[AppleX] - 7, x = AddressSpace[Basket0X];
        // Comparing the two booleans flips the direction when steering away. There is no neutral
        // choice: at the target itself, steering towards presses Left.
        const bool right = (x < target) == towards;
        ApplyKeyDown(right ? VirtualKey::Right : VirtualKey::Left);
        ASSERT_EQ(Frame(), StatusFrameEnd);
        ASSERT_EQ(LastFrame.Lines, 262);
        ApplyKeyUp(VirtualKey::Right);
        ApplyKeyUp(VirtualKey::Left);
    }
};

TEST_F(GameCartridge, CatchScoresAndShowsTheDigitInScoreColours) {
    // The loop ends right after the frame that scored, so the beep is still at its starting volume
    // when AUDV0 is read. The limit of 400 keeps a game that never scores from hanging the test.
    for (int frame = 0; frame < 400 && AddressSpace[Score0] == 0; ++frame) SteerFrame(true);
    ASSERT_EQ(AddressSpace[Score0], 0x01);
    EXPECT_EQ(AddressSpace[Score1], 0x00);
    EXPECT_EQ(AddressSpace[AUDV0], 12); // the catch beep
    EXPECT_EQ(AddressSpace[Lives], 4);
    Frame();
    // Top font row of "01" in PF1 (pixels 16-47): '0' = 1110 in the high nibble, '1' = 0010 in the low.
    const int row = 40 + 2;
    for (int group = 0; group < 8; ++group) {
        // 0xE2 lights groups 0-2 and 6, that is pixels 16-27 and 40-43. The right half repeats the
        // layout 80 pixels on with "00", whose top row is 0xEE, in the other score colour.
        const bool on = (0xE2 >> (7 - group)) & 1;
        EXPECT_EQ(Pixel(row, 16 + 4 * group), on ? 0x1C : 0x80) << group;
        EXPECT_EQ(Pixel(row, 96 + 4 * group), (0xEE >> (7 - group)) & 1 ? 0x86 : 0x80) << group;
    }
}

TEST_F(GameCartridge, MissesCostLivesUntilTheGameEndsAndResetStartsANewOne) {
    // Stops at the first frame with no lives left; the assertion below tells that apart from
    // running out of frames.
    for (int frame = 0; frame < 2000 && AddressSpace[Lives] > 0; ++frame) SteerFrame(false);
    ASSERT_EQ(AddressSpace[Lives], 0);
    EXPECT_EQ(AddressSpace[GroundColour], 0x42);
    Frames(5);
    EXPECT_EQ(AddressSpace[AppleLine], 200); // no more apples
    // Reset is held for one frame and released, and two more frames run before the new game's
    // values are read.
    ApplyKeyDown(VirtualKey::F1);
    Frame();
    ApplyKeyUp(VirtualKey::F1);
    Frames(2);
    EXPECT_EQ(AddressSpace[Lives], 4);
    EXPECT_EQ(AddressSpace[Score0], 0);
    // The apple is falling again: 200 was the value that stood for no apple after the game ended.
    EXPECT_LT(AddressSpace[AppleLine], 160);
    EXPECT_EQ(AddressSpace[GroundColour], 0xC4);
}
