#include <QPainter>
#include <QTest>

#include <cstring>
#include <vector>

#include "frontend/input/key_map.h"
#include "frontend/display/surface.h"
#include "ui/run_loop.h"
#include "ui_test_support.h"

namespace {

struct InputBytes {
    uint8_t Swcha, Swchb, Inpt4, Inpt5;
    bool operator==(const InputBytes&) const = default;
};

// The bytes the next frame gets.
InputBytes Inputs() {
    const ConsoleInputs inputs = Input().Combined.Current();
    return {inputs.Swcha, inputs.Swchb, inputs.Inpt4, inputs.Inpt5};
}

class DisplayWindowInput : public PlayerWindows {
protected:
    void SetUp() override {
        PlayerWindows::SetUp();
        Input().Combined.Reset(); // input bytes at their run-start values
    }
};

TEST_F(DisplayWindowInput, EveryKeyOfTheTableChangesItsByteOnPressAndRelease) {
    constexpr InputBytes start{0xFF, 0x3F, 0x80, 0x80};
    struct Case {
        int QtKey;
        Qt::KeyboardModifiers Modifiers;
        InputBytes AfterPress, AfterRelease;
    };
    const Case cases[] = {
        {Qt::Key_Left, {}, {0xBF, 0x3F, 0x80, 0x80}, start},
        {Qt::Key_Up, {}, {0xEF, 0x3F, 0x80, 0x80}, start},
        {Qt::Key_Right, {}, {0x7F, 0x3F, 0x80, 0x80}, start},
        {Qt::Key_Down, {}, {0xDF, 0x3F, 0x80, 0x80}, start},
        {Qt::Key_W, {}, {0xFE, 0x3F, 0x80, 0x80}, start},
        {Qt::Key_S, Qt::ShiftModifier, {0xFD, 0x3F, 0x80, 0x80}, start}, // Shift makes no difference
        {Qt::Key_A, {}, {0xFB, 0x3F, 0x80, 0x80}, start},
        {Qt::Key_D, Qt::ShiftModifier, {0xF7, 0x3F, 0x80, 0x80}, start},
        {Qt::Key_Space, {}, {0xFF, 0x3F, 0x00, 0x80}, start},
        {Qt::Key_Control, Qt::ControlModifier, {0xFF, 0x3F, 0x80, 0x00}, start},
        {Qt::Key_F1, {}, {0xFF, 0x3E, 0x80, 0x80}, start},
        {Qt::Key_F2, {}, {0xFF, 0x3D, 0x80, 0x80}, start},
        {Qt::Key_F3, {}, {0xFF, 0x37, 0x80, 0x80}, {0xFF, 0x37, 0x80, 0x80}}, // toggles: release does nothing
        {Qt::Key_F4, {}, {0xFF, 0x7F, 0x80, 0x80}, {0xFF, 0x7F, 0x80, 0x80}},
        {Qt::Key_F5, {}, {0xFF, 0xBF, 0x80, 0x80}, {0xFF, 0xBF, 0x80, 0x80}},
        // Keys without a row are swallowed and change nothing.
        {Qt::Key_Q, {}, start, start},
        {Qt::Key_Tab, {}, start, start},
        {Qt::Key_F6, {}, start, start},
        {Qt::Key_Return, {}, start, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.QtKey);
        Input().Combined.Reset();
        QKeyEvent press(QEvent::KeyPress, c.QtKey, c.Modifiers);
        QApplication::sendEvent(Display.get(), &press);
        EXPECT_TRUE(press.isAccepted());
        EXPECT_EQ(Inputs(), c.AfterPress);
        QKeyEvent release(QEvent::KeyRelease, c.QtKey, c.Modifiers);
        QApplication::sendEvent(Display.get(), &release);
        EXPECT_TRUE(release.isAccepted());
        EXPECT_EQ(Inputs(), c.AfterRelease);
    }
    EXPECT_EQ(Session().StopRequested(), 0);
}

TEST_F(DisplayWindowInput, AutoRepeatRepeatsTheHeldKeysPressOnly) {
    struct Case {
        int QtKey;
        InputBytes Held;
    };
    constexpr InputBytes start{0xFF, 0x3F, 0x80, 0x80};
    const Case cases[] = {
        {Qt::Key_Left, {0xBF, 0x3F, 0x80, 0x80}}, {Qt::Key_W, {0xFE, 0x3F, 0x80, 0x80}},
        {Qt::Key_Space, {0xFF, 0x3F, 0x00, 0x80}}, {Qt::Key_Control, {0xFF, 0x3F, 0x80, 0x00}},
        {Qt::Key_F1, {0xFF, 0x3E, 0x80, 0x80}},    {Qt::Key_F2, {0xFF, 0x3D, 0x80, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.QtKey);
        Input().Combined.Reset();
        SendKey(Display.get(), c.QtKey, true, {}, true); // a repeated press alone presses the key
        EXPECT_EQ(Inputs(), c.Held);
        for (int repeat = 0; repeat < 2; ++repeat) { // Qt's auto-repeat: a release and a press, both marked
            SendKey(Display.get(), c.QtKey, false, {}, true);
            SendKey(Display.get(), c.QtKey, true, {}, true);
            EXPECT_EQ(Inputs(), c.Held);
        }
        SendKey(Display.get(), c.QtKey, false);
        EXPECT_EQ(Inputs(), start);
    }
}

TEST_F(DisplayWindowInput, AToggleSwitchFlipsOncePerPhysicalPressHoweverLongItIsHeld) {
    const std::pair<int, uint8_t> toggles[] = {{Qt::Key_F3, 0x08}, {Qt::Key_F4, 0x40}, {Qt::Key_F5, 0x80}};
    for (const auto& [qtKey, bit] : toggles) {
        SCOPED_TRACE(qtKey);
        Input().Combined.Reset();
        const uint8_t flipped = static_cast<uint8_t>(0x3F ^ bit);
        SendKey(Display.get(), qtKey, true);
        for (int repeat = 0; repeat < 3; ++repeat) {
            SendKey(Display.get(), qtKey, false, {}, true);
            SendKey(Display.get(), qtKey, true, {}, true);
        }
        SendKey(Display.get(), qtKey, false);
        EXPECT_EQ(Inputs().Swchb, flipped);
        SendKey(Display.get(), qtKey, true, {}, true); // a stray repeat without a press: nothing
        EXPECT_EQ(Inputs().Swchb, flipped);
        SendKey(Display.get(), qtKey, true); // the next press flips it back
        SendKey(Display.get(), qtKey, false);
        EXPECT_EQ(Inputs().Swchb, 0x3F);
    }
}

TEST_F(DisplayWindowInput, MouseZonesOfA480By420ClientArea) {
    Display->show();
    Display->resize(480, 420);
    ASSERT_EQ(Display->size(), QSize(480, 420));
    struct Case {
        QPoint At;
        uint8_t Mask, SwchbWhileHeld;
    };
    const Case cases[] = {
        {{0, 1}, 1, 0x3E},    {{100, 41}, 1, 0x3E}, // Reset zone: x < 101 in rows 0-41 (QTest reads (0, 0) as the centre)
        {{101, 0}, 2, 0x3D},  {{194, 41}, 2, 0x3D}, // Select zone: x < 195
        {{195, 0}, 0, 0x3F},  {{479, 10}, 0, 0x3F}, // right of the Select zone
        {{10, 42}, 0, 0x3F},  {{240, 400}, 0, 0x3F}, // below the top tenth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.At.x() << "," << c.At.y());
        QTest::mousePress(Display.get(), Qt::LeftButton, {}, c.At);
        EXPECT_EQ(Input().Keys.MouseSwitchMask(), c.Mask);
        EXPECT_EQ(Inputs().Swchb, c.SwchbWhileHeld);
        QTest::mouseRelease(Display.get(), Qt::LeftButton, {}, c.At);
        EXPECT_EQ(Inputs().Swchb, 0x3F);
    }
}

TEST_F(DisplayWindowInput, AReleaseOutsideTheWindowStillReleasesTheSwitch) {
    Display->show();
    Display->resize(480, 420);
    QTest::mousePress(Display.get(), Qt::RightButton, {}, QPoint(20, 5));
    EXPECT_EQ(Inputs().Swchb, 0x3E);
    QTest::mouseRelease(Display.get(), Qt::RightButton, {}, QPoint(-30, 900));
    EXPECT_EQ(Inputs().Swchb, 0x3F);
    // The mask stays: a later release alone also lets go of a Reset held with F1.
    SendKey(Display.get(), Qt::Key_F1, true);
    EXPECT_EQ(Inputs().Swchb, 0x3E);
    QTest::mouseRelease(Display.get(), Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(Inputs().Swchb, 0x3F);
}

TEST_F(DisplayWindowInput, StartsAt480By450AndKeepsWithinItsSizeLimits) {
    EXPECT_EQ(Display->windowTitle(), QStringLiteral("Form2"));
    Display->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Display.get()));
    EXPECT_EQ(Display->frameGeometry().size(), QSize(480, 450));
    Display->resize(100, 50);
    EXPECT_EQ(Display->frameGeometry().size(), QSize(160, 160));
    Display->resize(2000, 1500);
    EXPECT_EQ(Display->frameGeometry().size(), QSize(1024, 768));
}

// A surface in which every row and every column shows a colour of its own neighbours do not
// share, so a picture row or column taken from the wrong surface row or column shows.
QImage PatternSurface(int hueShift = 0) {
    QImage surface(SurfaceWidth, SurfaceHeight, QImage::Format_Indexed8);
    QList<QRgb> colours(256);
    for (int i = 0; i < 256; ++i) colours[i] = qRgb(i, (255 - i + hueShift) & 255, (i * 3 + hueShift) & 255);
    surface.setColorTable(colours);
    for (int y = 0; y < SurfaceHeight; ++y)
        for (int x = 0; x < SurfaceWidth; ++x) surface.setPixel(x, y, static_cast<uint>((x + 7 * y) & 255));
    return surface;
}

// The surface as QPainter's own stretch without smoothing shows it on a w x h area.
QImage PainterStretch(const QImage& surface, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.drawImage(picture.rect(), surface);
    return picture;
}

class DisplayWindowPicture : public PlayerWindows {
protected:
    QImage Shown() const { return Display->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(DisplayWindowPicture, TheSurfaceFillsTheClientAreaPixelForPixelAsQPaintersStretch) {
    const QImage surface = PatternSurface();
    Display->show();
    Display->StretchSurface(surface);
    // Up, down, odd and exact scales, the largest client area (1024 x 768 with the offscreen
    // frame), and sizes where a step's rounding matters.
    const QSize sizes[] = {{480, 450}, {640, 600}, {320, 300}, {160, 160}, {161, 173},
                           {1020, 764}, {501, 451}, {741, 583}, {1000, 700}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        Display->resize(size); // no new frame: the paint stretches the last one to the new size
        ASSERT_EQ(Display->size(), size);
        EXPECT_EQ(Shown(), PainterStretch(surface, size));
    }
}

TEST_F(DisplayWindowPicture, EachFrameShowsTheSurfacesPixelsAndColoursOfThatMoment) {
    QImage surface = PatternSurface();
    Display->show();
    Display->resize(480, 450);
    Display->StretchSurface(surface);
    EXPECT_EQ(Shown(), PainterStretch(surface, {480, 450}));

    surface.setPixel(5, 299, 3); // the bottom row changes
    surface.setPixel(319, 0, 4); // and the top right pixel
    Display->StretchSurface(surface);
    EXPECT_EQ(Shown(), PainterStretch(surface, {480, 450}));

    surface.setColorTable(PatternSurface(40).colorTable()); // another palette, the same pixels
    Display->StretchSurface(surface);
    EXPECT_EQ(Shown(), PainterStretch(surface, {480, 450}));
}

// Frames write through the row table, behind the image's back, and say which rows they wrote.
TEST_F(DisplayWindowPicture, AFrameRedrawsTheRowsItFlagsAndAChangeThroughTheImageRedrawsAll) {
    QImage surface = PatternSurface();
    uchar* const pixels = surface.bits(); // as the row table holds them
    const auto bytesPerLine = static_cast<std::size_t>(surface.bytesPerLine());
    Display->show();
    Display->resize(480, 450);
    Display->StretchSurface(surface);
    std::vector<uint8_t> flags(SurfaceHeight, 0);

    // Rows at both ends and one in the middle, each stretched onto one or two window rows.
    for (const int row : {0, 150, 299}) {
        std::memset(pixels + static_cast<std::size_t>(row) * bytesPerLine, 200, SurfaceWidth);
        flags[static_cast<std::size_t>(row)] = 1;
    }
    Display->StretchSurface(surface, flags);
    EXPECT_EQ(Shown(), PainterStretch(surface, {480, 450}));

    // An unflagged row is taken as unchanged...
    const QImage before = surface.copy();
    std::fill(flags.begin(), flags.end(), uint8_t{0});
    pixels[10 * bytesPerLine] = 201;
    Display->StretchSurface(surface, flags);
    EXPECT_EQ(Shown(), PainterStretch(before, {480, 450}));
    // ...unless the image was changed through its own calls since.
    surface.setPixel(0, 20, 202);
    Display->StretchSurface(surface, flags);
    EXPECT_EQ(Shown(), PainterStretch(surface, {480, 450}));
}

TEST_F(DisplayWindowPicture, BlackUntilTheFirstFrame) {
    Display->show();
    Display->resize(200, 180);
    const QImage shown = Shown();
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(199, 179), qRgb(0, 0, 0));
}

} // namespace
