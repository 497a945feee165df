#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow shell;
  shell.setWindowTitle(QStringLiteral("VU-ZIRE"));
  shell.resize(1024, 720);
  shell.show();
  return app.exec();
}
