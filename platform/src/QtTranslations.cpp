/*
 * Loads Qt's German translations from Qt's translation folder and installs them on the
 * application, once.
 */
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

bool QtTranslations::installGerman()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    const QString name = QStringLiteral("qtbase_de");
    // A direct child translator with this name means an earlier call already installed it.
    if (application->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto* translator = new QTranslator(application);
    translator->setObjectName(name);
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        // On failure the translator is deleted, so a later call tries again.
        delete translator;
        return false;
    }
    return true;
}

} // namespace platform
