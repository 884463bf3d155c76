// The catalogue's thumbnails: a screen-like picture per game with its name written large.
#pragma once

#include <QPixmap>
#include <QString>
#include <vector>

inline constexpr int ThumbnailWidth = 160;
inline constexpr int ThumbnailHeight = 100;

QPixmap DrawThumbnail(int pictureIndex, const QString& title);
// Picture group x 12 + (slot - 1) for every catalogue row.
std::vector<QPixmap> BuildImageList();
