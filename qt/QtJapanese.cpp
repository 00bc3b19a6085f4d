// Qt's own texts in Japanese.
#include "qt/QtJapanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallJapaneseQtTexts(QCoreApplication& application) {
    QLocale japanese(QLocale::Japanese, QLocale::Japan);
    // The default locale is set before the load is tried, so dates and sizes turn Japanese even
    // when the translation file is missing.
    QLocale::setDefault(japanese);
    auto* translator = new QTranslator(&application);
    if (!translator->load(japanese, "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The failed translator is deleted at once rather than left as an unused child of the
        // application.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
