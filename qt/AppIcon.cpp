// Drawing the program's picture with the 16 classic colours.
#include "qt/AppIcon.h"

#include <QPainter>

QPixmap AppIconPixmap() {
    // Colours of the 16-colour palette.
    const QColor black(0, 0, 0), navy(0, 0, 128), blue(0, 0, 255), green(0, 128, 0),
        lime(0, 255, 0);
    const QColor silver(192, 192, 192), gray(128, 128, 128), white(255, 255, 255),
        yellow(255, 255, 0), red(255, 0, 0);

    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Window frame and title bar.
    p.fillRect(2, 2, 44, 44, silver);
    p.setPen(black);
    p.drawRect(2, 2, 43, 43);
    p.fillRect(3, 3, 42, 7, navy);
    p.fillRect(5, 5, 38, 3, blue);
    // Green bar at the top centre: the month.
    p.fillRect(16, 12, 16, 4, green);
    p.fillRect(17, 13, 14, 2, lime);
    // Two ruled columns: white on the left, yellow on the right.
    p.fillRect(5, 18, 18, 25, white);
    p.fillRect(25, 18, 18, 25, yellow);
    p.setPen(gray);
    p.drawRect(5, 18, 17, 24);
    p.drawRect(25, 18, 17, 24);
    for (int y = 22; y < 43; y += 4) {
        p.drawLine(6, y, 21, y);
        p.drawLine(26, y, 41, y);
    }
    // Red markers beside some rows.
    p.fillRect(7, 19, 2, 2, red);
    p.fillRect(7, 31, 2, 2, red);
    p.fillRect(27, 23, 2, 2, red);
    p.fillRect(27, 35, 2, 2, red);
    return pixmap;
}
