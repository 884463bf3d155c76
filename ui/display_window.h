// The display window: shows the running game and takes its keyboard and mouse input.
#pragma once

#include <QImage>
#include <QWidget>

class TForm2 : public QWidget {
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Outer window sizes (frame and caption included).
    static constexpr QSize InitialSize{480, 450};
    static constexpr QSize SmallestSize{160, 160};
    static constexpr QSize LargestSize{1024, 768};

    // Draws surface stretched onto the whole client area at the next paint.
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
    bool SizedOnce = false;
};

extern TForm2* Form2;
