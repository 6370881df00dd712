#include "build_config.h"
#include "platform/desktop_window.h"
#include "platform/single_instance.h"
#include "platform/start_memory.h"
#include "shell/torvana_app.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace torvana;

namespace {

QString linkServerName()
{
    const QString name = QStringLiteral(TORVANA_SETTINGS_NAME);
    if (name == QLatin1String("Torvana"))
        return SingleInstance::defaultServerName();
    QString tag;
    for (const QChar c : name.toLower())
        tag += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('-');
    return SingleInstance::defaultServerName() + QLatin1Char('-') + tag;
}

} // namespace

int main(int argc, char *argv[])
{
    prepareStartMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(TORVANA_SETTINGS_NAME));
    QApplication::setOrganizationName(QStringLiteral(TORVANA_SETTINGS_NAME));
    QApplication::setApplicationVersion(QStringLiteral(TORVANA_VERSION));
    // Ties the window to the desktop entry that registers the "torvana:" links.
    QApplication::setDesktopFileName(QStringLiteral("torvana"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Torvana, die Rechnungs-App"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("link"),
        QStringLiteral("Ein Link, der geöffnet wird, z. B. torvana://dashboard/kunden/5"),
        QStringLiteral("[link]"));
    parser.process(app);
    const QString link = parser.positionalArguments().value(0);

    // A client of this user runs already: it opens the link and comes forward. A build with
    // its own settings name (the demo) has its own channel, so links never cross over.
    SingleInstance instance(linkServerName());
    if (instance.forwardToRunning(link))
        return 0;
    instance.listen();

    // Dates, numbers and Qt's own controls (date picker, text menus) speak de-AT.
    const QLocale austria(QLocale::German, QLocale::Austria);
    QLocale::setDefault(austria);
    QTranslator qtTranslations;
    if (qtTranslations.load(austria, QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);

    TorvanaApp root;
    root.receiveLinksFrom(instance);
    configureDesktopWindow(&root);
    if (!link.isEmpty())
        root.openLink(link);
    return app.exec();
}
