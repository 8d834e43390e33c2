// Opens COMn of a working folder with the real serial link and prints how it
// went: the result's number on the first line, the failure's detail on the
// second. The port failure tests run it as another user.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "link/qt_serial_link.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: port_open_probe FOLDER PORT\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  dialset::QtSerialLink link(argv[1]);
  const dialset::OpenResult result = link.Open(std::atoi(argv[2]));
  std::printf("%d\n%s\n", static_cast<int>(result), link.OpenFailureDetail().c_str());
  return 0;
}
