#pragma once

#include <QPixmap>

// The 16 x 16 picture of the value buttons: two green arrows, the upper one pointing right
// and the lower one pointing left, on a transparent background.
QPixmap ArrowsPicture();
