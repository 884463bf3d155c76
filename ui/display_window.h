// The display window: shows the running game and takes its keyboard and mouse input.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

class TForm2 : public QWidget {
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Outer window sizes (frame and caption included).
    static constexpr QSize InitialSize{480, 450};
    static constexpr QSize SmallestSize{160, 160};
    static constexpr QSize LargestSize{1024, 768};

    // Draws surface at (0, 0, outer width, outer height) of the client area at the next paint.
    void StretchSurface(const QImage& surface);

    // Full screen and back to the window's size (F11, Alt+Enter).
    void ToggleFullScreen();
    // The current picture as a PNG in the pictures folder (F12); a failure is shown, the game goes on.
    void SaveScreenshot();

    void FormKeyDown(int& key);
    void FormKeyUp(int& key);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ApplyOuterSizeLimits();

    const QImage* Picture = nullptr;
    QRect Destination;
    bool SizedOnce = false;
};

extern TForm2* Form2;
