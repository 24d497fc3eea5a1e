// What an image-list handle stands for: equal-sized images with their transparency.
#pragma once

#include <QImage>
#include <QSize>

#include <vector>

struct ImageListData {
    QSize size;
    bool masked = false;
    std::vector<QImage> images;
};
