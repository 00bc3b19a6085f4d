// The program's picture drawn again for the menu's small sizes, 16 and 32 pixels: the same
// schedule (frame, blue title bar, green month bar, white and yellow ruled columns, red
// markers) with every line on whole pixels, instead of the large picture scaled down into a
// blur. Tested by icon_test.
#pragma once

#include <QImage>

QImage SmallIcon16();
QImage SmallIcon32();
