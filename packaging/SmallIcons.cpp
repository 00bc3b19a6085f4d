// Pixel drawings of the small icons, in the large picture's 16 classic colours.
#include "packaging/SmallIcons.h"

#include <QPainter>

namespace {

const QColor Black(0, 0, 0), Navy(0, 0, 128), Blue(0, 0, 255), Green(0, 128, 0), Lime(0, 255, 0),
    Silver(192, 192, 192), Gray(128, 128, 128), White(255, 255, 255), Yellow(255, 255, 0),
    Red(255, 0, 0);

QImage Blank(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// One ruled column: paper, a grey edge and a rule every `step` rows.
void Column(QPainter& p, const QRect& box, const QColor& paper, int step) {
    p.fillRect(box, paper);
    p.setPen(Gray);
    // A stroked rectangle covers its size plus the one-pixel pen, so shrinking the box by one puts
    // the grey edge on the box's own outer pixels: box (2, 6, 6, 8) gets edges in columns 2 and 7
    // and rows 6 and 13.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    // Rules stop before the bottom edge and stay inside the side edges: for that box with step 2
    // they fall on rows 8, 10 and 12, from column 3 to 6.
    for (int y = box.top() + step; y < box.bottom(); y += step)
        p.drawLine(box.left() + 1, y, box.right() - 1, y);
}

}  // namespace

QImage SmallIcon16() {
    QImage image = Blank(16);
    QPainter p(&image);
    p.fillRect(0, 0, 16, 16, Silver);
    p.setPen(Black);
    p.drawRect(0, 0, 15, 15);
    p.fillRect(1, 1, 14, 2, Navy);
    p.fillRect(5, 4, 6, 1, Green);
    Column(p, QRect(2, 6, 6, 8), White, 2);
    Column(p, QRect(8, 6, 6, 8), Yellow, 2);
    // Each red marker sits one pixel inside its column, in a row between the top edge or a rule
    // and the next rule.
    p.fillRect(3, 7, 1, 1, Red);
    p.fillRect(9, 9, 1, 1, Red);
    return image;
}

QImage SmallIcon32() {
    QImage image = Blank(32);
    QPainter p(&image);
    // The ring of pixels outside (1, 1)..(30, 30) is never painted and keeps Blank's transparency.
    p.fillRect(1, 1, 30, 30, Silver);
    p.setPen(Black);
    p.drawRect(1, 1, 29, 29);
    p.fillRect(2, 2, 28, 5, Navy);
    // The blue bar lies inside the navy one and leaves a navy border around it; the lime bar does
    // the same inside the green one.
    p.fillRect(4, 3, 24, 3, Blue);
    p.fillRect(11, 8, 10, 3, Green);
    p.fillRect(12, 9, 8, 1, Lime);
    Column(p, QRect(3, 12, 12, 17), White, 3);
    Column(p, QRect(17, 12, 12, 17), Yellow, 3);
    p.fillRect(5, 13, 2, 1, Red);
    p.fillRect(5, 22, 2, 1, Red);
    p.fillRect(19, 16, 2, 1, Red);
    p.fillRect(19, 25, 2, 1, Red);
    return image;
}
