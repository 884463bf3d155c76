// The program's emblem: 32 x 32 pixels of 16 colours, rainbow stripes on dark blue.
#pragma once

#include <QImage>

QImage Emblem();
