// The program's default portrait: a head and shoulders on the portraits'
// transparent teal, for players whose own portrait is missing.
#pragma once

#include <QPixmap>

// Drawn at size x size pixels.
QPixmap MakeDefaultPortrait(int size);
