// render_icons: writes the program's icon as PNG files for the hicolor icon theme.
//
//   render_icons OUTDIR     -> OUTDIR/16x16/apps/fromv075tov08.png ... OUTDIR/256x256/apps/...
//
// The menu, the file manager and the window show one image: the window's own picture
// (AppIconPixmap, 48 x 48 pixels). The 48 px file is that picture itself; 16 and 32 px are the
// same picture drawn again for their size (SmallIcons.h), sharp where a reduction would blur
// its one-pixel rules; the larger sizes enlarge it 16 times without blending (each pixel a
// 16 x 16 square, 768 x 768 in all) and reduce that smoothly to the size, which keeps the
// pixels' colours and softens only the edges where a size is no multiple of 48. The build runs
// it on Qt's offscreen platform.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "packaging/SmallIcons.h"
#include "qt/AppIcon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_icons OUTDIR\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const QImage picture = AppIconPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage enlarged = picture.scaled(picture.width() * 16, picture.height() * 16,
                                           Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QImage image =
            size == 16   ? SmallIcon16()
            : size == 32 ? SmallIcon32()
            : size == picture.width()
                ? picture
                : enlarged.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QString dir = QString("%1/%2x%2/apps").arg(outDir).arg(size);
        QString file = dir + "/fromv075tov08.png";
        if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
