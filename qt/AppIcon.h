// The program's picture: a 48 x 48, 16-colour drawing of a schedule - a window frame with a
// blue title bar, a green bar at the top centre and two ruled columns, white on the left and
// yellow on the right, with small red markers beside some rows. Also the window icon.
// Tested by window_controls_test (the window's icon).
#pragma once

#include <QPixmap>

QPixmap AppIconPixmap();
