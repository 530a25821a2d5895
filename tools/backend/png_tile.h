#pragma once

#include <QByteArray>
#include <QtGlobal>

struct TileColour
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
};

// A small PNG image: a tile of `background` with a band of `band` across its middle, so
// sample articles get distinct pictures without any image file in the repository.
QByteArray pngTile(TileColour background, TileColour band, int size = 96);
