#include "Unit1.h"

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    setWindowTitle("Kvarnol - free - www.kvarnol.cz ");
    resize(506, 346);
}
