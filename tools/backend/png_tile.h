#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct TileColour
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
};

// A small PNG picture of a sample article, drawn here so no image file sits in the
// repository: what its category holds (a cup, a glass, a bottle, a plate, a cake or a box) in
// the category's colour on a pale ground, and the article's initials underneath. The same
// inputs always give the same bytes.
QByteArray articlePicture(TileColour colour, const QString &category, const QString &description, int size = 96);

// A company's round badge with its initials in white, for letterheads; the same inputs always
// give the same bytes.
QByteArray companyPicture(TileColour colour, const QString &name, int size = 96);
