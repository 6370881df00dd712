#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvana"));
    QApplication::setOrganizationName(QStringLiteral("Torvana"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Torvana"));
    window.resize(1280, 860);
    window.show();
    return app.exec();
}
