// The display window: shows the running game and takes its keyboard and mouse input.
#pragma once

#include <QImage>
#include <QWidget>

#include "ui/stretched_picture.h"

class TForm2 : public QWidget {
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Outer window sizes (frame and caption included).
    static constexpr QSize InitialSize{480, 450};
    static constexpr QSize SmallestSize{160, 160};
    static constexpr QSize LargestSize{1024, 768};

    // Shows surface, stretched onto the whole client area without smoothing, from the next paint
    // on; the surface must outlive the window or the next call.
    void StretchSurface(const QImage& surface);

    void FormKeyDown(int& key);
    void FormKeyUp(int& key);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ApplyOuterSizeLimits();

    const QImage* Picture = nullptr;
    StretchedPicture Stretched;
    bool FramePending = false; // a frame handed over since the last stretch
    bool SizedOnce = false;
};

extern TForm2* Form2;
