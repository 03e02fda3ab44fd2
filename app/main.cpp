// tavrin: the desktop application. Usage: tavrin [FILE]
#include <QApplication>

#include "app/application.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tavrin::QtDialogs dialogs;
    tavrin::Application tavrin(dialogs, QApplication::arguments());
    tavrin.Show();
    return QApplication::exec();
}
